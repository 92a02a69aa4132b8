/*
 * Turns the bytes of a PSF font into 256 glyphs in code page 437's order and fills the gaps it
 * can. ParsePsfFont brings both header versions down to the same few sizes, checks them against
 * the data, then copies glyphs by way of the font's Unicode table and marks the codes it found
 * none for. LoadTextFont works through those marks: blocks and shades are drawn, the rest borrowed
 * from the fonts of other heights. A code still marked at the end stays blank.
 */
#include "text/psf_font.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "render/text/code_page_437.h"

namespace retroview {
namespace {

// The caller makes sure that four bytes follow `at`. Each byte is widened before its shift, as a
// high byte of 0x80 or more would overflow a signed int.
uint32_t Little32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The code points a glyph stands for, glyph by glyph, as the table after
// the glyphs lists them (sequences of combining characters left out).
using UnicodeTable = std::vector<std::vector<char32_t>>;

// Entries are 16-bit little-endian: 0xFFFF ends a glyph's list, and 0xFFFE starts sequences that
// run to that end and are skipped. The bytes 41 00 FF FF 42 00 FF FF give glyph 0 "A" and glyph 1
// "B". Where the table ends early, the glyphs left over keep empty lists.
UnicodeTable Psf1Table(std::span<const uint8_t> table, size_t glyphs) {
  UnicodeTable out(glyphs);
  size_t glyph = 0, at = 0;
  bool in_sequence = false;
  while (glyph < glyphs && at + 1 < table.size()) {
    const char32_t value = char32_t(table[at]) | char32_t(table[at + 1]) << 8;
    at += 2;
    if (value == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (value == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      out[glyph].push_back(value);
    }
  }
  return out;
}

// As Psf1Table, but the code points are in UTF-8, where the bytes 0xFF and 0xFE never occur and so
// can serve as the marks.
UnicodeTable Psf2Table(std::span<const uint8_t> table, size_t glyphs) {
  UnicodeTable out(glyphs);
  size_t glyph = 0, at = 0;
  bool in_sequence = false;
  while (glyph < glyphs && at < table.size()) {
    const uint8_t lead = table[at];
    if (lead == 0xFF) {
      ++glyph, ++at;
      in_sequence = false;
      continue;
    }
    if (lead == 0xFE) {
      ++at;
      in_sequence = true;
      continue;
    }
    // The lead byte tells the length, and the mask keeps its payload bits. For E2 96 88 the length
    // is 3 and 0xE2 & 0x0F is 2; the next bytes make it 0x96 and then 0x2588, the full block.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length && at + static_cast<size_t>(i) < table.size(); ++i)
      value = value << 6 | (table[at + static_cast<size_t>(i)] & 0x3F);
    at += static_cast<size_t>(length);
    if (!in_sequence) out[glyph].push_back(value);
  }
  return out;
}

// Characters a font may hold under a neighbouring code point only.
constexpr std::pair<char32_t, char32_t> kLookAlikes[] = {
    {0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25C4, 0x25C0}, {0x25C4, 0x25C2}, {0x2310, 0x00AC},
};

// The blocks and shades are geometry, not lettering: a font that lacks them
// gets them as they are defined (halves of the cell; every fourth, every
// second and three of four dots lit).
bool DrawBlockElement(GlyphFont& font, uint8_t code) {
  const int h = font.height;
  for (int y = 0; y < h; ++y) {
    uint8_t row = 0;
    switch (code) {
      // Two of eight dots lit, moved by two on every other row so that they do not line up in
      // columns. The two shades below alternate their rows likewise.
      case 0xB0:
        row = (y % 2 == 0) ? 0x22 : 0x88;
        break;
      case 0xB1:
        row = (y % 2 == 0) ? 0x55 : 0xAA;
        break;
      case 0xB2:
        row = (y % 2 == 0) ? 0xDD : 0x77;
        break;
      case 0xDB:
        row = 0xFF;
        break;
      case 0xDC:
        // The same h / 2 bounds the upper half (0xDF), so the two meet without gap or overlap; at
        // an odd height the lower half has the extra row.
        row = y >= h / 2 ? 0xFF : 0x00;
        break;
      case 0xDD:
        // The highest bit is the leftmost dot, so 0xF0 is the left half.
        row = 0xF0;
        break;
      case 0xDE:
        row = 0x0F;
        break;
      case 0xDF:
        row = y < h / 2 ? 0xFF : 0x00;
        break;
      default:
        // Reached on the first row, before anything is written: the font is untouched for any
        // other code, and the caller keeps it marked as missing.
        return false;
    }
    font.rows[static_cast<size_t>(code * h + y)] = row;
  }
  return true;
}

}  // namespace

Result<PsfFont> ParsePsfFont(std::span<const uint8_t> bytes) {
  size_t glyphs = 0, height = 0, glyph_bytes = 0, start = 0;
  bool has_table = false, version2 = false;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    // In version 1, bit 0 of the mode byte doubles the glyphs to 512, and either of the next two
    // bits announces a table. Glyphs are eight dots wide, so the height is also their size in
    // bytes.
    glyphs = (bytes[2] & 1) ? 512 : 256;
    has_table = (bytes[2] & 6) != 0;
    height = glyph_bytes = bytes[3];
    start = 4;
  } else if (bytes.size() >= 32 && Little32(bytes, 0) == 0x864AB572) {
    version2 = true;
    start = Little32(bytes, 8);
    has_table = (Little32(bytes, 12) & 1) != 0;
    glyphs = Little32(bytes, 16);
    glyph_bytes = Little32(bytes, 20);
    height = Little32(bytes, 24);
    if (Little32(bytes, 28) != 8) return Failure{"its glyphs are not eight dots wide"};
  } else {
    return Failure{"not a PSF console font"};
  }
  // One byte a row is what the copying below relies on. Ruling out a height of 0 also keeps the
  // next check from dividing by zero, and 256 glyphs at least let a font without a table be copied
  // code by code.
  if (height == 0 || height > 32 || glyph_bytes != height || glyphs < 256 || glyphs > 65536)
    return Failure{"its glyphs are not of a text mode's size (8 dots wide, up to 32 high)"};
  // The start is checked first, so the subtraction cannot wrap. With a header of 4 bytes, 256
  // glyphs of 16 bytes need 4100 bytes.
  if (start > bytes.size() || (bytes.size() - start) / glyph_bytes < glyphs)
    return Failure{"the file ends before its glyphs do"};
  const std::span<const uint8_t> table = bytes.subspan(start + glyphs * glyph_bytes);

  PsfFont out;
  out.font.height = static_cast<int>(height);
  out.font.rows.assign(256 * height, 0);
  const auto copy = [&](size_t code, size_t glyph) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start + glyph * glyph_bytes), height,
                out.font.rows.begin() + static_cast<std::ptrdiff_t>(code * height));
  };
  if (!has_table) {
    // A font without a table is in the PC's own order.
    for (size_t code = 0; code < 256; ++code) copy(code, code);
    return out;
  }
  const UnicodeTable unicode = version2 ? Psf2Table(table, glyphs) : Psf1Table(table, glyphs);
  // emplace keeps the first entry, so where several glyphs list a code point the lowest-numbered
  // one is used.
  std::map<char32_t, size_t> glyph_of;
  for (size_t glyph = 0; glyph < unicode.size(); ++glyph)
    for (const char32_t c : unicode[glyph]) glyph_of.emplace(c, glyph);
  for (size_t code = 0; code < 256; ++code) {
    const char32_t wanted = kCodePage437[code];
    // These rows are zero already; skipping them keeps blanks from being marked as missing.
    if (wanted == 0 || wanted == 0x20 || wanted == 0xA0) continue;  // the blanks
    auto found = glyph_of.find(wanted);
    for (const auto& [code_point, alike] : kLookAlikes)
      if (found == glyph_of.end() && code_point == wanted) found = glyph_of.find(alike);
    if (found == glyph_of.end()) {
      out.missing.set(code);
      continue;
    }
    copy(code, found->second);
  }
  return out;
}

std::string DefaultTextFontPath(int height) {
  return "/usr/share/consolefonts/Uni2-VGA" + std::to_string(height) + ".psf.gz";
}

Result<GlyphFont> LoadTextFont(int height) {
  Result<PsfFont> loaded = LoadPsfFont(DefaultTextFontPath(height));
  if (!loaded) return Failure{DefaultTextFontPath(height) + ": " + loaded.why()};
  GlyphFont& font = loaded->font;
  std::bitset<256> missing = loaded->missing;
  for (int code = 0; code < 256; ++code)
    if (missing[static_cast<size_t>(code)] && DrawBlockElement(font, static_cast<uint8_t>(code)))
      missing.reset(static_cast<size_t>(code));
  // A code is unmarked once filled, so the first height that has it wins. A donor that cannot be
  // loaded is passed over; only the font asked for is required.
  for (const int other : {8, 14, 16}) {
    if (other == height || missing.none()) continue;
    Result<PsfFont> donor = LoadPsfFont(DefaultTextFontPath(other));
    if (!donor) continue;
    for (size_t code = 0; code < 256; ++code) {
      if (!missing[code] || donor->missing[code]) continue;
      // Donor rows are repeated or dropped to fit the height: from 8 to 16 each row is used twice,
      // while from 14 to 8 the rows 0, 1, 3, 5, 7, 8, 10 and 12 are kept.
      for (int y = 0; y < height; ++y)
        font.rows[code * static_cast<size_t>(height) + static_cast<size_t>(y)] =
            donor->font.Row(static_cast<uint8_t>(code), y * other / height);
      missing.reset(code);
    }
  }
  // `font` is a reference into `loaded`, so without the move the return would copy the rows.
  return std::move(font);
}

}  // namespace retroview
