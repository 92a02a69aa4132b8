// rgbconv's work on one input file, as a conversion does it: the picture
// decoded by its first bytes (PNG, JPEG, binary PPM/PGM or RGB), scaled by
// --fit or --size or left as it is, then written by both encoders, each of
// which must give back exactly the picture when read again.
//
// The input is read as
//   byte 0     the scaling: 0-4 --fit hercules, cga, ega, vga, vga256;
//              5-9 --size from bytes 1 and 2; anything else none
//   bytes 1-2  the --size width and height, 1 to 128 each
//   the rest   the picture file
// A PNG's or JPEG's header may claim a picture of up to 32767x32767 pixels
// in a few bytes, and the decoders make room for the whole claim at once;
// so the sides the file states are mapped into 0..kSideLimit (every side
// of that range stays as it is), and a PNG's chunk checksums are made right,
// so that changed bytes reach the decoder instead of the checksum test. The
// RGB and PPM/PGM decoders need the pixels' bytes for the size they are
// told, so for them the input's length bounds the work.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "tools/rgbconv/decode.h"
#include "tools/rgbconv/encode.h"
#include "tools/rgbconv/fit.h"
#include "tools/rgbconv/resample.h"

namespace rgbconv {
namespace {

constexpr uint32_t kSideLimit = 512;

// For looking at one input: FUZZ_SHOW_RUN=1 build-fuzz/fuzz/rgbconv_fuzz FILE
template <typename... Values>
void Show(const char* format, Values... values) {
  if (std::getenv("FUZZ_SHOW_RUN") != nullptr) std::fprintf(stderr, format, values...);
}

[[noreturn]] void Fail(const char* what, const Picture& picture) {
  std::fprintf(stderr, "rgbconv: %s (picture %dx%d)\n", what, picture.width_px, picture.height_px);
  std::abort();
}

uint32_t BigEndian32(const uint8_t* at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}
void PutBigEndian32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (24 - 8 * i));
}
uint32_t SideInRange(uint32_t side) { return side <= kSideLimit ? side : side % (kSideLimit + 1); }

// The PNG signature, then chunks: length, type, data, checksum of type and data.
void MapPng(std::vector<uint8_t>& file) {
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = BigEndian32(&file[at]);
    if (length > file.size() - at - 12) return;  // cut short: left for the decoder to find
    uint8_t* type = &file[at + 4];
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 8) {
      PutBigEndian32(type + 4, SideInRange(BigEndian32(type + 4)));
      PutBigEndian32(type + 8, SideInRange(BigEndian32(type + 8)));
    }
    PutBigEndian32(type + 4 + length, uint32_t(crc32(0, type, 4 + length)));
    at += 12 + length;
  }
}

// Markers from the start of image on, found as libjpeg finds them: bytes
// that are no marker are passed over, so are fill bytes (0xff) and a stuffed
// zero. The frame header of any SOF marker holds the precision, then height
// and width, two bytes each.
void MapJpeg(std::vector<uint8_t>& file) {
  size_t at = 2;
  while (at + 4 <= file.size()) {
    if (file[at] != 0xff || file[at + 1] == 0xff) {
      ++at;
      continue;
    }
    const uint8_t marker = file[at + 1];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // no length follows
      at += 2;
      continue;
    }
    if (marker == 0xda || marker == 0xd9) return;  // the scan, or the end
    const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame && length >= 7 && at + 9 <= file.size()) {
      for (size_t side : {at + 5, at + 7}) {
        const uint32_t mapped = SideInRange(uint32_t(file[side]) << 8 | file[side + 1]);
        file[side] = uint8_t(mapped >> 8);
        file[side + 1] = uint8_t(mapped);
      }
    }
    at += 2 + length;
  }
}

void MapHeader(std::vector<uint8_t>& file) {
  switch (SniffInputFormat(file)) {
    case InputFormat::kPng: MapPng(file); break;
    case InputFormat::kJpeg: MapJpeg(file); break;
    case InputFormat::kPnm: case InputFormat::kRgb: break;
  }
}

void CheckWhole(const Picture& picture) {
  if (picture.width_px < 0 || picture.height_px < 0 || picture.width_px > kMaxSidePx ||
      picture.height_px > kMaxSidePx)
    Fail("a size no RGB file holds", picture);
  if (picture.rgb.size() != size_t(3) * size_t(picture.width_px) * size_t(picture.height_px))
    Fail("pixels that do not match the size", picture);
}

// The size asked for, as the command line would give it.
std::optional<PictureSize> SizeAskedFor(const uint8_t* data, const Picture& picture) {
  static constexpr std::array<const char*, 5> kModes = {"hercules", "cga", "ega", "vga", "vga256"};
  const uint8_t scaling = data[0];
  if (scaling < kModes.size()) {
    const DisplayMode& mode = *FindDisplayMode(kModes[scaling]);
    const PictureSize size = FitToMode(picture.width_px, picture.height_px, mode);
    const bool fills_a_side = size.width_px == mode.width_px || size.height_px == mode.height_px;
    if (size.width_px < 1 || size.height_px < 1 || size.width_px > mode.width_px ||
        size.height_px > mode.height_px || !fills_a_side)
      Fail("--fit gives a size that does not fill the screen", picture);
    return size;
  }
  if (scaling < 10) return PictureSize{1 + data[1] % 128, 1 + data[2] % 128};
  return std::nullopt;
}

// Averages and bilinear blends mix source pixels: no channel comes out below
// the darkest or above the brightest value it had anywhere in the source.
void CheckScaled(const Picture& source, const Picture& scaled, const PictureSize& size) {
  CheckWhole(scaled);
  if (scaled.width_px != size.width_px || scaled.height_px != size.height_px) Fail("scaled to another size", source);
  for (size_t c = 0; c < 3; ++c) {
    uint8_t low = 255, high = 0;
    for (size_t i = c; i < source.rgb.size(); i += 3) low = std::min(low, source.rgb[i]), high = std::max(high, source.rgb[i]);
    for (size_t i = c; i < scaled.rgb.size(); i += 3)
      if (scaled.rgb[i] < low || scaled.rgb[i] > high) Fail("a scaled value outside the source's range", source);
  }
}

// What an encoder wrote, in a file only this process sees.
std::vector<uint8_t> Encoded(const Picture& picture, void (*encode)(const Picture&, PendingOutput&)) {
  PendingOutput output;
  output.fd = memfd_create("rgbconv-out", MFD_CLOEXEC);
  output.owns_stream = true;  // closed when dropped
  if (output.fd < 0) std::abort();
  encode(picture, output);
  std::vector<uint8_t> bytes(size_t(lseek(output.fd, 0, SEEK_END)));
  if (pread(output.fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) std::abort();
  return bytes;
}

void CheckSame(const Picture& read_back, const Picture& picture, const char* what) {
  if (read_back.width_px != picture.width_px || read_back.height_px != picture.height_px ||
      read_back.rgb != picture.rgb)
    Fail(what, picture);
}

void CheckEncoders(const Picture& picture) {
  CheckSame(DecodeRgb(Encoded(picture, EncodeRgb)), picture, "the RGB file reads back as another picture");
  // A PNG of no pixels is refused with a message; any other must be written.
  if (picture.width_px == 0 || picture.height_px == 0) return;
  CheckSame(DecodePng(Encoded(picture, EncodePng)), picture, "the PNG reads back as another picture");
}

}  // namespace
}  // namespace rgbconv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rgbconv;
  if (size < 4) return 0;
  std::vector<uint8_t> file(data + 3, data + size);
  MapHeader(file);
  const InputFormat format = SniffInputFormat(file);
  Picture picture;
  try {
    picture = DecodePicture(std::move(file));
  } catch (const ConvertError& error) {
    Show("refused: %s\n", error.what());
    return 0;  // refused with a message, as the converter does
  }
  Show("decoded %dx%d\n", picture.width_px, picture.height_px);
  CheckWhole(picture);
  if ((format == InputFormat::kPng || format == InputFormat::kJpeg) &&
      (picture.width_px > int(kSideLimit) || picture.height_px > int(kSideLimit)))
    Fail("a stated size that the harness did not map", picture);
  if (const std::optional<PictureSize> size_asked = SizeAskedFor(data, picture)) {
    const bool resized = size_asked->width_px != picture.width_px || size_asked->height_px != picture.height_px;
    // Scaling a picture of no pixels is refused with a message.
    if (resized && picture.width_px > 0 && picture.height_px > 0) {
      Picture scaled = ResizePicture(picture, size_asked->width_px, size_asked->height_px);
      CheckScaled(picture, scaled, *size_asked);
      picture = std::move(scaled);
      Show("scaled to %dx%d\n", picture.width_px, picture.height_px);
    }
  }
  CheckEncoders(picture);
  return 0;
}
