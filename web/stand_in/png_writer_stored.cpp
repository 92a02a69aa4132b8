// The PNG writer of the page's build, which has no libpng nor zlib: the same
// chunks the viewer's writer gives (IHDR, PLTE, pHYs, IDAT, IEND), every
// row with filter type 0, the image data in stored deflate blocks. Any PNG
// reader reads it as the same picture; it is only larger.
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "io/png_writer.h"

namespace retroview {

// Here no libpng: the rows gathered, deflated at the end.
struct PngWriting::Libpng {
  std::vector<uint8_t> data;  // every row behind its filter byte
  size_t row_bytes = 0;
};
namespace {

constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The chunk's length, type, data and CRC.
std::vector<uint8_t> Chunk(std::string_view type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk;
  PutBig32(chunk, static_cast<uint32_t>(data.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 4; i < chunk.size(); ++i) crc = kCrcTable[(crc ^ chunk[i]) & 0xFF] ^ (crc >> 8);
  PutBig32(chunk, crc ^ 0xFFFFFFFFu);
  return chunk;
}

// A zlib stream of stored blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t length = std::min<size_t>(data.size() - at, 65535);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, b << 16 | a);
  return out;
}

bool Give(PngWriting& writing, const std::vector<uint8_t>& bytes) {
  bool taken = false;
  try {
    taken = writing.sink(bytes.data(), bytes.size());
  } catch (...) {
  }
  if (!taken) writing.sink_failed = true;
  return taken;
}

}  // namespace

PngWriting::~PngWriting() { delete libpng; }

bool StartPng(PngWriting& writing, const PngLayout& layout) {
  writing.libpng = new PngWriting::Libpng;
  const bool rgb = layout.colors == PngLayout::Colors::rgb;
  const int channels = rgb ? 3 : 1;
  const uint8_t color_type = rgb ? 2 : 3;
  writing.libpng->row_bytes = (static_cast<size_t>(layout.width_px) * channels * layout.bit_depth + 7) / 8;
  std::vector<uint8_t> header;
  PutBig32(header, layout.width_px);
  PutBig32(header, layout.height_px);
  header.insert(header.end(), {static_cast<uint8_t>(layout.bit_depth), color_type, 0, 0, 0});
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto append = [&bytes](const std::vector<uint8_t>& chunk) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  };
  append(Chunk("IHDR", header));
  if (!rgb) {
    std::vector<uint8_t> palette;
    for (const auto& [red, green, blue] : layout.palette) palette.insert(palette.end(), {red, green, blue});
    append(Chunk("PLTE", palette));
  }
  if (layout.pixel_aspect) {
    std::vector<uint8_t> aspect;
    PutBig32(aspect, layout.pixel_aspect->x);
    PutBig32(aspect, layout.pixel_aspect->y);
    aspect.push_back(0);
    append(Chunk("pHYs", aspect));
  }
  return Give(writing, bytes);
}

bool WritePngRow(PngWriting& writing, const uint8_t* row) {
  if (writing.sink_failed) return false;
  std::vector<uint8_t>& data = writing.libpng->data;
  data.push_back(0);
  data.insert(data.end(), row, row + writing.libpng->row_bytes);
  return true;
}

bool FinishPng(PngWriting& writing) {
  if (writing.sink_failed) return false;
  std::vector<uint8_t> bytes = Chunk("IDAT", StoredZlib(writing.libpng->data));
  const std::vector<uint8_t> end = Chunk("IEND", {});
  bytes.insert(bytes.end(), end.begin(), end.end());
  return Give(writing, bytes);
}

}  // namespace retroview
