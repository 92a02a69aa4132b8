// IFF pictures as the period's paint programs wrote them (.lbm, .iff), by our
// own reading of the format: a FORM of chunks, each a four-letter name, a
// big-endian length and its bytes (padded to an even length).
//   ILBM   planar: every row is one line of each bit plane in turn (bit n of
//          every pixel's colour number in plane n), each line a whole
//          number of 16-bit words; a mask plane may follow them, which is
//          passed over. 1 to 8 planes index the CMAP; 24 planes are red,
//          green and blue, eight each, lowest bit first.
//   PBM    chunky: a byte a pixel, rows padded to an even length, 8 planes.
// BMHD gives the size, the planes, the masking, the compression (0 none,
// 1 ByteRun1: a count byte n, then n + 1 bytes as they are for n of 0..127,
// or the next byte 1 - n times for n of -1..-127; -128 does nothing) and
// the pixels' aspect, x to y. CMAP gives the colours (grey where there is
// none). An Amiga's extra-half-brite pictures (CAMG bit 80h) take 32 more
// colours, each half of one of the first 32; hold-and-modify pictures are
// refused.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"

namespace retroview {
namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kHeaderChunkBytes = 20;
constexpr uint32_t kExtraHalfBrite = 0x80;
constexpr uint32_t kHoldAndModify = 0x800;
constexpr uint8_t kHasMask = 1;

uint32_t Be16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }
uint32_t Be32(const uint8_t* at) { return Be16(at) << 16 | Be16(at + 2); }

[[noreturn]] void Refuse(const std::string& why) { throw PictureError("not a readable IFF picture: " + why); }

struct IlbmDecoder : PictureDecoder {
  void ReadRows(RowSink& sink) override {
    const size_t width = size_t(size.width_px);
    const size_t row_bytes = RowBytes();
    std::vector<uint8_t> row(row_bytes);
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    for (int y = 0; y < size.height_px; ++y) {
      Unpack(row.data(), row_bytes);
      if (chunky) {
        for (size_t x = 0; x < width; ++x) std::memcpy(&rgb[3 * x], &colors[3 * size_t(row[x])], 3);
      } else if (planes == 24) {
        const size_t line = PlaneLineBytes();
        for (size_t x = 0; x < width; ++x)
          for (size_t c = 0; c < 3; ++c) {
            uint32_t value = 0;
            for (size_t bit = 0; bit < 8; ++bit)
              value |= ((uint32_t(row[(8 * c + bit) * line + x / 8]) >> (7 - x % 8)) & 1u) << bit;
            rgb[3 * x + c] = uint8_t(value);
          }
      } else {
        const size_t line = PlaneLineBytes();
        for (size_t x = 0; x < width; ++x) {
          uint32_t index = 0;
          for (int plane = 0; plane < planes; ++plane)
            index |= ((uint32_t(row[size_t(plane) * line + x / 8]) >> (7 - x % 8)) & 1u) << plane;
          std::memcpy(&rgb[3 * x], &colors[3 * index], 3);
        }
      }
      sink.Row(rgb.data());
    }
  }

  size_t PlaneLineBytes() const { return (size_t(size.width_px) + 15) / 16 * 2; }
  // A whole row as stored: the bit planes' lines (and the mask's), or the
  // chunky row padded to an even length.
  size_t RowBytes() const {
    if (chunky) return (size_t(size.width_px) + 1) / 2 * 2;
    return PlaneLineBytes() * size_t(planes + (masking == kHasMask ? 1 : 0));
  }

  // The next `count` bytes of the BODY, unpacked.
  void Unpack(uint8_t* out, size_t count) {
    size_t filled = 0;
    while (filled < count) {
      if (!compressed || literal > 0) {
        if (at >= body_end) Refuse("its BODY ends before the picture does (truncated)");
        out[filled++] = data[at++];
        if (literal > 0) --literal;
        continue;
      }
      if (repeat > 0) {
        const size_t take = std::min(repeat, count - filled);
        std::memset(out + filled, repeat_value, take);
        filled += take;
        repeat -= take;
        continue;
      }
      if (at >= body_end) Refuse("its BODY ends before the picture does (truncated)");
      const auto n = static_cast<int8_t>(data[at++]);
      if (n >= 0) {
        literal = size_t(n) + 1;
      } else if (n != -128) {
        if (at >= body_end) Refuse("its BODY ends before the picture does (truncated)");
        repeat = size_t(1 - n);
        repeat_value = data[at++];
      }
    }
  }

  std::vector<uint8_t> data;  // the whole file
  size_t at = 0, body_end = 0;
  bool chunky = false, compressed = false;
  int planes = 0;
  uint8_t masking = 0;
  size_t literal = 0, repeat = 0;  // what is left of the run being unpacked
  uint8_t repeat_value = 0;
  std::vector<uint8_t> colors = std::vector<uint8_t>(3 * 256, 0);
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenIlbm(PictureStream& stream) {
  auto decoder = std::make_unique<IlbmDecoder>();
  decoder->data = ReadToEnd(stream);
  const std::vector<uint8_t>& data = decoder->data;
  // The sniffer has seen "FORM" and the form's type.
  if (data.size() < 12) Refuse("the file ends inside its FORM header (truncated)");
  decoder->chunky = std::memcmp(&data[8], "PBM ", 4) == 0;
  const uint8_t* header = nullptr;
  const uint8_t* color_map = nullptr;
  size_t color_bytes = 0;
  uint32_t viewport = 0;
  // The chunks, to the FORM's end or the file's, whichever comes first.
  const size_t end = std::min<size_t>(data.size(), size_t(Be32(&data[4])) + 8);
  for (size_t at = 12; at + kChunkHeaderBytes <= end;) {
    const uint8_t* chunk = &data[at];
    const size_t length = Be32(chunk + 4);
    const size_t start = at + kChunkHeaderBytes;
    const size_t stop = length > end - start ? end : start + length;
    if (std::memcmp(chunk, "BMHD", 4) == 0 && stop - start >= kHeaderChunkBytes) header = &data[start];
    if (std::memcmp(chunk, "CMAP", 4) == 0) color_map = &data[start], color_bytes = stop - start;
    if (std::memcmp(chunk, "CAMG", 4) == 0 && stop - start >= 4) viewport = Be32(&data[start]);
    if (std::memcmp(chunk, "BODY", 4) == 0) {
      decoder->at = start;
      decoder->body_end = stop;
      break;
    }
    at = stop + (length & 1);
  }
  if (header == nullptr) Refuse("it has no BMHD before its BODY");
  if (decoder->body_end == 0) Refuse("it has no BODY");
  const int width = int(Be16(header)), height = int(Be16(header + 2));
  CheckSideLimits(width, height, "the picture");
  decoder->size = {width, height};
  decoder->planes = header[8];
  decoder->masking = header[9];
  if (header[10] > 1) Refuse("its compression " + std::to_string(header[10]) + " is none of the two there are");
  decoder->compressed = header[10] == 1;
  const int planes = decoder->planes;
  if (decoder->chunky ? planes != 8 : !((planes >= 1 && planes <= 8) || planes == 24))
    Refuse("a picture of " + std::to_string(planes) + " planes");
  if ((viewport & kHoldAndModify) != 0) Refuse("a hold-and-modify picture (only colour-mapped ones are read)");

  std::vector<uint8_t>& colors = decoder->colors;
  if (planes <= 8) {
    const size_t entries = size_t{1} << planes;
    if (color_map == nullptr) {
      for (size_t i = 0; i < entries; ++i)
        std::memset(&colors[3 * i], int(i * 255 / (entries - 1 ? entries - 1 : 1)), 3);
    } else {
      std::memcpy(colors.data(), color_map, std::min(color_bytes, colors.size()) / 3 * 3);
    }
    if ((viewport & kExtraHalfBrite) != 0 && planes == 6)
      for (size_t i = 0; i < 32; ++i)
        for (size_t c = 0; c < 3; ++c) colors[3 * (32 + i) + c] = uint8_t(colors[3 * i + c] / 2);
    decoder->color_numbers = ColorNumbersOf(colors.data(), entries);
  }
  // The aspect: a pixel's width to its height.
  if (header[14] != 0 && header[15] != 0) decoder->pixel_shape = PixelShapeOfDensity(header[15], header[14]);
  return decoder;
}

}  // namespace retroview
