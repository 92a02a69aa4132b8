/*
 * Sniffs a file's kind from its first bytes, then walks a PNG's chunks or a GIF's blocks as far as
 * the picture data. Each walk checks lengths before it reads, and where it stops early the facts
 * gathered so far are returned. Any other kind gives the default facts: no colours, square pixels.
 */
#include "picture/stored_facts.h"

#include <algorithm>

#include "format/picture_kinds.h"
#include "picture/decode.h"

namespace retroview {
namespace {

uint32_t Be32(const uint8_t* at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

// PLTE and pHYs, from the chunks before the first IDAT.
StoredFacts PngFacts(std::span<const uint8_t> bytes) {
  StoredFacts facts;
  bool palette_picture = false;
  // The 8 bytes skipped are the signature; 12 are a chunk's length, type and checksum. This test
  // also keeps the subtraction below from wrapping.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = Be32(&bytes[at]);
    if (length > bytes.size() - at - 12) break;
    const uint8_t* type = &bytes[at + 4];
    const uint8_t* data = &bytes[at + 8];
    const auto is = [type](const char* name) { return std::equal(type, type + 4, name); };
    // Colour type 3 is a palette picture. In other types a PLTE is only a suggestion, so it is not
    // taken.
    if (is("IHDR") && length >= 13) palette_picture = data[9] == 3;
    if (is("PLTE") && palette_picture) facts.color_numbers = ColorNumbersOf(data, length / 3);
    if (is("pHYs") && length >= 9) facts.pixel_shape = PixelShapeOfDensity(Be32(data), Be32(data + 4));
    if (is("IDAT")) break;
    at += 12 + length;
  }
  return facts;
}

// The aspect byte, and the colour table the first frame is drawn with (its
// own, else the screen's), the transparent colour black as the decoder
// shows it.
StoredFacts GifFacts(std::span<const uint8_t> bytes) {
  StoredFacts facts;
  if (bytes.size() < 13) return facts;
  // GIF's aspect is (byte + 15) / 64, width to height, so as densities 64 goes across: byte 49
  // gives 64:64, square. Zero means none given.
  if (bytes[12] != 0) facts.pixel_shape = PixelShapeOfDensity(64, bytes[12] + 15u);
  // Flags ending in 7 give 3 << 8 = 768 bytes, 256 colours.
  const auto table_bytes = [](uint8_t flags) { return size_t(3) << ((flags & 7) + 1); };
  size_t at = 13;
  std::span<const uint8_t> table;
  if ((bytes[10] & 0x80) != 0) {
    if (bytes.size() < at + table_bytes(bytes[10])) return facts;
    table = bytes.subspan(at, table_bytes(bytes[10]));
    at += table.size();
  }
  int transparent = -1;
  while (at < bytes.size()) {
    if (bytes[at] == 0x21 && at + 2 < bytes.size()) {
      // An extension: its label, then blocks of a length byte each.
      if (bytes[at + 1] == 0xF9 && at + 7 < bytes.size() && bytes[at + 2] >= 4 && (bytes[at + 3] & 1) != 0)
        transparent = bytes[at + 6];
      at += 2;
      while (at < bytes.size() && bytes[at] != 0) at += 1 + size_t(bytes[at]);
      ++at;
    } else if (bytes[at] == 0x2C && at + 10 <= bytes.size()) {
      const uint8_t flags = bytes[at + 9];
      // A frame table cut short leaves the screen's in use.
      if ((flags & 0x80) != 0 && at + 10 + table_bytes(flags) <= bytes.size())
        table = bytes.subspan(at + 10, table_bytes(flags));
      break;
    } else {
      return facts;
    }
  }
  if (table.empty()) return facts;
  std::vector<uint8_t> colors(table.begin(), table.end());
  if (transparent >= 0 && size_t(transparent) < colors.size() / 3) std::fill_n(&colors[3 * size_t(transparent)], 3, 0);
  facts.color_numbers = ColorNumbersOf(colors.data(), colors.size() / 3);
  return facts;
}

}  // namespace

StoredFacts StoredFactsOf(std::span<const uint8_t> bytes) {
  switch (PictureKindOf(bytes.first(std::min(bytes.size(), kPictureKindBytes)), bytes.size())) {
    case PictureKind::png:
      return PngFacts(bytes);
    case PictureKind::gif:
      return GifFacts(bytes);
    default:
      return {};
  }
}

}  // namespace retroview
