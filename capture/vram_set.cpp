/*
 * Rebuilds a drawn screen from a set of memory dump files that the caller's reader fetches by
 * suffix. The suffix of the first file picks the layout: one image, four planes or a run of banks;
 * a single image is told apart further by the segment in its header. In each case the mode is set
 * first, because the unpacking helpers take their dimensions from the adapter and write straight
 * into its memory. Colour registers come from small files beside the images. A refusal returns
 * only a reason, so a half-filled adapter never reaches the caller.
 */
#include "capture/vram_set.h"

#include <array>

#include "capture/bit_plane.h"

namespace retroview {
namespace {

constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kColorTextSegment = 0xB800;
constexpr uint16_t kGraphicsSegment = 0xA000;
// The mark byte, then three words: segment, offset and length.
constexpr size_t kBsaveHeaderBytes = 7;
constexpr uint8_t kBsaveMark = 0xFD;

struct Bsave {
  uint16_t segment = 0, offset = 0;
  std::vector<uint8_t> bytes;
};

uint16_t Le16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// A BSAVE image: its place and its bytes (BASIC may add an end-of-file byte
// after them, which is no part of the memory).
std::optional<Bsave> ParseBsave(const std::vector<uint8_t>& file) {
  // The size is tested first, so an empty or tiny file is turned away before the header words are
  // read.
  if (file.size() < kBsaveHeaderBytes || file[0] != kBsaveMark) return std::nullopt;
  Bsave image{Le16(&file[1]), Le16(&file[3]), {}};
  const size_t length = Le16(&file[5]);
  // A file shorter than its header promises is refused, while a longer one is accepted and its
  // tail dropped.
  if (file.size() < kBsaveHeaderBytes + length) return std::nullopt;
  image.bytes.assign(file.begin() + kBsaveHeaderBytes, file.begin() + ptrdiff_t(kBsaveHeaderBytes + length));
  return image;
}

// Memory is one byte a pixel, row after row without padding. Nothing is checked here: x and y must
// lie inside the mode already set.
uint8_t& Pixel(VideoAdapter& adapter, int x, int y) {
  return adapter.memory[size_t(y) * size_t(adapter.width_px) + size_t(x)];
}

// One bit a pixel, leftmost the high bit, into bit `plane` of each pixel's
// colour number.
void UnpackBitRow(const uint8_t* bits, VideoAdapter& adapter, int y, int plane) {
  // The bit is ORed in so that successive planes add up, which needs pixels that start at 0. For x
  // = 10 the bit is bit 5 of byte 1; in plane 2 it adds 4 to the colour number.
  for (int x = 0; x < adapter.width_px; ++x)
    Pixel(adapter, x, y) = uint8_t(Pixel(adapter, x, y) | ((bits[x / 8] >> (7 - x % 8)) & 1) << plane);
}

// Four pixels a byte, leftmost in the high bits: x = 5 is bits 5 and 4 of byte 1. Each pixel is
// overwritten, not ORed.
void UnpackTwoBitRow(const uint8_t* bits, VideoAdapter& adapter, int y) {
  for (int x = 0; x < adapter.width_px; ++x) Pixel(adapter, x, y) = uint8_t((bits[x / 4] >> (6 - 2 * (x % 4))) & 3);
}

// Rows interleaved in `banks` banks of 2000h bytes, as export_vram lays them.
bool UnpackInterleaved(const Bsave& image, VideoAdapter& adapter, int banks, bool two_bits) {
  const size_t row_bytes = two_bits ? TwoBitRowBytes(adapter.width_px) : BitPlaneRowBytes(adapter.width_px);
  for (int y = 0; y < adapter.height_px; ++y) {
    // With 4 banks, row 5 is the second row of bank 1, so it starts at 2000h + row_bytes.
    const size_t at = 0x2000 * size_t(y % banks) + row_bytes * size_t(y / banks);
    // Tested row by row, so bytes missing after a bank's last row do no harm.
    if (at + row_bytes > image.bytes.size()) return false;
    if (two_bits)
      UnpackTwoBitRow(&image.bytes[at], adapter, y);
    else
      UnpackBitRow(&image.bytes[at], adapter, y, 0);
  }
  return true;
}

// The four sizes differ, so the length of one plane is enough to tell the mode. The text mode
// stands for "no match", as it has no planes here.
VideoMode PlaneModeOfSize(size_t bytes) {
  switch (bytes) {
    case 80 * 350:
      return VideoMode::ega_640x350;
    case 80 * 480:
      return VideoMode::vga_640x480;
    case 40 * 200:
      return VideoMode::ega_320x200;
    case 80 * 200:
      return VideoMode::ega_640x200;
    default:
      return VideoMode::text_80x25;
  }
}

bool LoadDac(VideoAdapter& adapter, const std::optional<std::vector<uint8_t>>& dac) {
  if (!dac || dac->size() != 3 * 256) return false;
  WriteDacBlock(adapter, 0, 256, dac->data());
  return true;
}

}  // namespace

std::string_view FirstVramSuffix(std::string_view path) {
  // The path must be longer than the suffix, so a bare ".vram.bsv" with no name before it does not
  // match. The view returned points at the literal, not into `path`, and so outlives it.
  for (const std::string_view suffix : {".vram.bsv", ".plane0.bsv", ".bank0a.bsv"})
    if (path.size() > suffix.size() && path.ends_with(suffix)) return suffix;
  return {};
}

VramScreen ScreenOfVramSet(std::string_view first_suffix, const VramFileReader& read, const TextGeometry* text_mode,
                           std::shared_ptr<const CharacterGenerator> character_generator) {
  // A file that is absent and one that is malformed both come back as nothing, so the refusals
  // below cover both.
  const auto image_of = [&read](const std::string& suffix) -> std::optional<Bsave> {
    const std::optional<std::vector<uint8_t>> file = read(suffix);
    return file ? ParseBsave(*file) : std::nullopt;
  };
  const auto refused = [](std::string why) { return VramScreen{std::nullopt, std::move(why)}; };
  VideoAdapter adapter;
  const std::string first(first_suffix);
  const std::optional<Bsave> image = image_of(first);
  if (!image) return refused("is no BSAVE image of video memory");
  if (first == ".vram.bsv" && text_mode != nullptr && image->segment == kColorTextSegment) {
    const int cells = text_mode->columns * text_mode->rows;
    // The size must match exactly, two bytes a cell: 80x25 takes 4000.
    if (image->bytes.size() != static_cast<size_t>(2 * cells))
      return refused("is not the " + std::to_string(2 * cells) + " bytes of a " + std::to_string(text_mode->columns) +
                     "x" + std::to_string(text_mode->rows) + " text buffer");
    adapter.character_generator = std::move(character_generator);
    SetAdapterMode(adapter, text_mode->mode);
    for (int cell = 0; cell < cells; ++cell)
      WriteTextCell(adapter, cell, image->bytes[size_t(2 * cell)], image->bytes[size_t(2 * cell + 1)]);
  } else if (first == ".vram.bsv") {
    if (image->segment == kMonochromeSegment) {
      SetAdapterMode(adapter, VideoMode::hercules_720x348);
      if (!UnpackInterleaved(*image, adapter, 4, false)) return refused("is too short for a Hercules screen");
    } else if (image->segment == kColorTextSegment) {
      // Both CGA layouts share a segment, so the ports file decides: with exactly two bytes the
      // image is read as four colours, otherwise as 640x200 at one bit a pixel.
      const std::optional<std::vector<uint8_t>> ports = read(".ports");
      if (ports && ports->size() == 2) {
        SetAdapterMode(adapter,
                       ((*ports)[0] & kCgaBurstOff) != 0 ? VideoMode::cga_320x200_alt : VideoMode::cga_320x200);
        WriteCgaRegister(adapter, kCgaModeControlPort, (*ports)[0]);
        WriteCgaRegister(adapter, kCgaColorSelectPort, (*ports)[1]);
        if (!UnpackInterleaved(*image, adapter, 2, true)) return refused("is too short for a CGA screen");
      } else {
        SetAdapterMode(adapter, VideoMode::cga_640x200);
        if (!UnpackInterleaved(*image, adapter, 2, false)) return refused("is too short for a CGA screen");
      }
    } else if (image->segment == kGraphicsSegment && image->bytes.size() == 320 * 200) {
      SetAdapterMode(adapter, VideoMode::mcga_320x200);
      if (!LoadDac(adapter, read(".dac"))) return refused("has no .dac of 768 bytes beside it");
      // The image is already one byte a pixel, and its size was matched above, so it is taken
      // whole.
      adapter.memory = image->bytes;
    } else {
      return refused("is video memory of no screen retroview writes");
    }
  } else if (first == ".plane0.bsv") {
    const VideoMode mode = PlaneModeOfSize(image->bytes.size());
    if (mode == VideoMode::text_80x25) return refused("is a plane of no screen retroview writes");
    SetAdapterMode(adapter, mode);
    const std::optional<std::vector<uint8_t>> palette = read(".palette");
    if (!palette || palette->size() != 16) return refused("has no .palette of 16 bytes beside it");
    for (int i = 0; i < 16; ++i) WritePaletteRegister(adapter, i, (*palette)[size_t(i)]);
    // Here the DAC file is optional, unlike in the 256-colour modes: without it the screen keeps
    // the colours it has.
    if (mode == VideoMode::vga_640x480 && read(".dac")) LoadDac(adapter, read(".dac"));
    const size_t row_bytes = BitPlaneRowBytes(adapter.width_px);
    for (int plane = 0; plane < 4; ++plane) {
      const std::optional<Bsave> bits = plane == 0 ? image : image_of(".plane" + std::to_string(plane) + ".bsv");
      // Equal sizes also keep the row offsets below in range, since the mode was chosen from the
      // size of plane 0.
      if (!bits || bits->bytes.size() != image->bytes.size())
        return refused("has no .plane" + std::to_string(plane) + ".bsv of the same size beside it");
      for (int y = 0; y < adapter.height_px; ++y) UnpackBitRow(&bits->bytes[row_bytes * size_t(y)], adapter, y, plane);
    }
  } else {
    SetAdapterMode(adapter, VideoMode::svga_640x480);
    if (!LoadDac(adapter, read(".dac"))) return refused("has no .dac of 768 bytes beside it");
    constexpr size_t kHalf = 0x8000;
    // A 16-bit length cannot express a full 64K bank, hence the halves. The 307200 bytes of
    // 640x480 fill banks 0 to 3; bank 4 has a full half a and 12288 bytes in half b.
    for (size_t from = 0, bank = 0; from < adapter.memory.size(); from += 2 * kHalf, ++bank)
      for (size_t half = 0; half < 2 && from + half * kHalf < adapter.memory.size(); ++half) {
        const std::string suffix = ".bank" + std::to_string(bank) + (half == 0 ? "a" : "b") + ".bsv";
        const std::optional<Bsave> piece = image_of(suffix);
        const size_t at = from + half * kHalf, wanted = std::min(kHalf, adapter.memory.size() - at);
        if (!piece || piece->bytes.size() != wanted) return refused("has no " + suffix + " of its bank beside it");
        std::copy(piece->bytes.begin(), piece->bytes.end(), adapter.memory.begin() + ptrdiff_t(at));
      }
  }
  return VramScreen{std::move(adapter), {}};
}

}  // namespace retroview
