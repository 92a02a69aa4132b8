#pragma once
// Text art: ANSI (.ans), BinaryText (.bin), XBin (.xb), Artworx (.adf),
// iCE Draw (.idf) and TundraDraw (.tnd) files read into the cells of a text
// screen, with what their SAUCE record says of them. XBin, iCE Draw and
// TundraDraw have a signature; the others are told by their SAUCE record
// where they have one, else by their name's extension.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "render/text/glyph_font.h"
#include "render/text/text_screen.h"

namespace retroview {

enum class TextArtKind { ansi, binary_text, xbin, artworx, ice_draw, tundra_draw };

// The 128-byte record art files end with, "SAUCE00" first.
struct SauceRecord {
  std::string title, author, font_name;
  uint8_t data_type = 0, file_type = 0;
  uint16_t type_info_1 = 0, type_info_2 = 0;
  uint8_t flags = 0;
  uint8_t comment_lines = 0;
};
inline constexpr size_t kSauceBytes = 128;

// The record of the file's last 128 bytes, where they are one.
std::optional<SauceRecord> ReadSauce(std::span<const uint8_t> tail);

// What kind of text art a file is: by a signature in `start`, its SAUCE
// record, or (without a record) the extension of `name`.
std::optional<TextArtKind> TextArtKindOf(std::span<const uint8_t> start, const std::optional<SauceRecord>& sauce,
                                         std::string_view name);

// Art taller than this many rows is cut there; wider than this many columns
// is refused.
inline constexpr int kMaxTextArtRows = 10000;
inline constexpr int kMaxTextArtColumns = 1000;

// Of art taller than a screen, the rows of cells one screen of it shows:
// `rows` of them from `first_row` (0 rows: every row), as a viewer scrolls
// through it.
struct TextArtRows {
  int first_row = 0;
  int rows = 0;
  bool operator==(const TextArtRows&) const = default;
};

// The rows of the screen that `rows` keeps: from the first (within the
// art), as many as there are up to its count.
void KeepTextArtRows(TextScreen& screen, const TextArtRows& rows);

struct TextArt {
  TextScreen screen;
  TextLook look{9, false};
  std::array<uint32_t, 16> colors{};  // 0xRRGGBB
  std::optional<GlyphFont> font;      // the file's own, where it has one
  int font_height = 16;               // of the system font to draw in otherwise
  std::optional<SauceRecord> sauce;
};

// Decodes a whole file. Throws PictureError for what cannot be read.
TextArt DecodeTextArt(std::span<const uint8_t> file, TextArtKind kind);

}  // namespace retroview
