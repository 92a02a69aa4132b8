// Text art read into cells: every ANSI escape the decoder knows, BinaryText
// and XBin in their forms, the malformed files bounded or refused; the art
// the text modes write opened again as the same screen; and ansilove, a
// reader not ours, drawing a hand-made file in the same cell colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picture/picture.h"
#include "picture/text_art.h"
#include "picture_fixtures.h"
#include "support/external_reader.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::DecodeTextArt;
using retroview::TextArt;
using retroview::TextArtKind;
using retroview::testing::IndexedPng;
using retroview::testing::ReadFile;
using retroview::testing::ReadIndexedPng;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// The span borrows the string's bytes and copies nothing. A temporary such as
// Bytes(WithSauce(...)) therefore lasts only until the end of the full expression, which covers
// the decode call it is passed to; a span kept in a variable would dangle.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A SAUCE record after the end-of-file mark.
std::string WithSauce(std::string data, uint8_t data_type, uint8_t file_type, uint16_t width, uint8_t flags) {
  // The text fields here fill bytes 0 to 93 (7 + 35 + 20 + 20 + 8 + 4), which puts the data type
  // at byte 94. The record must come to exactly 128 bytes, so a change to one of these lengths
  // shifts each field after it.
  std::string record = "SAUCE00" + std::string(35, ' ') + std::string(20, ' ') + std::string(20, ' ') +
                       std::string(8, ' ') + std::string(4, '\0');
  record += static_cast<char>(data_type);
  record += static_cast<char>(file_type);
  // The width goes low byte first: 40 is written as 28 00, and 65535 as FF FF.
  record += static_cast<char>(width & 0xFF);
  record += static_cast<char>(width >> 8);
  record += std::string(6, '\0');
  record += '\0';  // no comments
  // The flags are byte 105, and 22 more zeros fill the record to 128.
  record += static_cast<char>(flags);
  record += std::string(22, '\0');
  return data + '\x1a' + record;
}

// One cell a test looks at, counted from 0. The attribute holds the foreground in bits 0 to 3, the
// background in bits 4 to 6, and in bit 7 either blink or a bright background.
struct Cell {
  int column, row;
  uint8_t character, attribute;
};

// The columns and rows are those of the whole decoded screen, while the cells list only the places
// worth checking.
struct AnsiCase {
  const char* what;
  std::string file;
  int columns, rows;
  std::vector<Cell> cells;
};

TEST(TextArt, EveryAnsiEscapeAndItsBounds) {
  // One character more than the 80 columns, so that the last one must land at the start of row 1.
  const std::string wide_row(81, 'x');
  // The rows expected end at the last one that holds text: after the clear, XYZ and W leave one
  // row. In the save case the cursor is kept at column 1, so D replaces B there. In the line
  // clear, the cursor goes back from column 5 to 2, so B at column 1 stays. A literal split as
  // "\x1a" "B" keeps the hex escape from taking the B as another digit.
  const AnsiCase cases[] = {
      {"plain text", "AB", 80, 1, {{0, 0, 'A', 0x07}, {1, 0, 'B', 0x07}}},
      {"bold is the bright foreground, ANSI red the PC's 4", "\x1b[1;31;44mX", 80, 1, {{0, 0, 'X', 0x1C}}},
      {"blink is bit 7", "\x1b[5;32mX", 80, 1, {{0, 0, 'X', 0x82}}},
      {"0 and nothing reset",
       "\x1b[1;33mA\x1b[0mB\x1b[36mC\x1b[mD",
       80,
       1,
       {{0, 0, 'A', 0x0E}, {1, 0, 'B', 0x07}, {2, 0, 'C', 0x03}, {3, 0, 'D', 0x07}}},
      {"forward", "\x1b[5CX", 80, 1, {{5, 0, 'X', 0x07}}},
      {"down", "\x1b[2BX", 80, 3, {{0, 2, 'X', 0x07}}},
      {"up", "\x1b[3;1HA\x1b[2AB", 80, 3, {{0, 2, 'A', 0x07}, {1, 0, 'B', 0x07}}},
      {"back", "ABC\x1b[2DX", 80, 1, {{1, 0, 'X', 0x07}, {2, 0, 'C', 0x07}}},
      {"position", "\x1b[3;10HX\x1b[1;2fY", 80, 3, {{9, 2, 'X', 0x07}, {1, 0, 'Y', 0x07}}},
      {"save and restore",
       "A\x1b[sB\x1b[5;5HC\x1b[uD",
       80,
       5,
       {{0, 0, 'A', 0x07}, {1, 0, 'D', 0x07}, {4, 4, 'C', 0x07}}},
      {"clear the screen", "XYZ\r\nW\x1b[2JA", 80, 1, {{0, 0, 'A', 0x07}, {1, 0, ' ', 0x07}}},
      {"clear to the line's end", "ABCDE\x1b[3D\x1b[K", 80, 1, {{1, 0, 'B', 0x07}, {2, 0, ' ', 0x07}}},
      {"CR and LF", "AB\rC\r\nD\nE", 80, 3, {{0, 0, 'C', 0x07}, {0, 1, 'D', 0x07}, {0, 2, 'E', 0x07}}},
      {"wraps at the width", wide_row, 80, 2, {{79, 0, 'x', 0x07}, {0, 1, 'x', 0x07}}},
      {"1Ah ends the text",
       "A\x1a"
       "B",
       80,
       1,
       {{1, 0, ' ', 0x07}}},
      {"a huge count stops at the edge", "\x1b[999999999999CX", 80, 1, {{79, 0, 'X', 0x07}}},
      {"moves off the screen are held to it",
       "\x1b[99A\x1b[99DX\x1b[0;0H\x1b[1CZ",
       80,
       1,
       {{0, 0, 'X', 0x07}, {1, 0, 'Z', 0x07}}},
      {"a row past the height limit is the last",
       "A\x1b[99999;1HX",
       80,
       retroview::kMaxTextArtRows,
       {{0, 0, 'A', 0x07}, {0, retroview::kMaxTextArtRows - 1, 'X', 0x07}}},
      {"an unterminated escape is dropped", "A\x1b[31", 80, 1, {{0, 0, 'A', 0x07}, {1, 0, ' ', 0x07}}},
      {"a control byte ends an escape", "\x1b[3\nX", 80, 2, {{0, 1, 'X', 0x07}}},
      {"unknown escapes are passed over",
       "\x1b[?7hA\x1b"
       "B",
       80,
       1,
       {{0, 0, 'A', 0x07}, {1, 0, 'B', 0x07}}},
      {"SAUCE's width", WithSauce(std::string(41, 'y'), 1, 1, 40, 0), 40, 2, {{0, 1, 'y', 0x07}}},
      {"a SAUCE width past the limit", WithSauce("A", 1, 1, 65535, 0), 1000, 1, {{0, 0, 'A', 0x07}}},
  };
  for (const AnsiCase& c : cases) {
    // The trace adds the case's name to a failure inside the loop, since the line number is the
    // same for all of them.
    SCOPED_TRACE(c.what);
    const TextArt art = DecodeTextArt(Bytes(c.file), TextArtKind::ansi);
    EXPECT_EQ(art.screen.columns, c.columns);
    EXPECT_EQ(art.screen.rows, c.rows);
    for (const Cell& cell : c.cells) {
      // The size checks above do not stop the test, so a screen of the wrong size gets this far.
      // The guard reports the absent cell instead of reading outside the screen, and goes on to
      // the next one.
      if (cell.column >= art.screen.columns || cell.row >= art.screen.rows) {
        ADD_FAILURE() << "no cell " << cell.column << "," << cell.row;
        continue;
      }
      EXPECT_EQ(art.screen.at(cell.column, cell.row).character, cell.character) << cell.column << "," << cell.row;
      EXPECT_EQ(art.screen.at(cell.column, cell.row).attribute, cell.attribute) << cell.column << "," << cell.row;
    }
  }
  // Rows beyond the limit, however they are reached, are not made.
  EXPECT_EQ(DecodeTextArt(Bytes("A" + std::string(20000, '\n') + "X" + "\x1b[99999BY"), TextArtKind::ansi).screen.rows,
            1)
      << "only the first row, nothing drawn below the limit";
  // The line feeds bring X to row 9999, counted from 0, the last row of a 10000-row limit, and it
  // is still drawn. Line feeds beyond the limit lose their text, as above, whereas a position
  // command beyond it is held to the last row, as in the table.
  EXPECT_EQ(DecodeTextArt(Bytes(std::string(9999, '\n') + "X"), TextArtKind::ansi).screen.rows,
            retroview::kMaxTextArtRows);
  // Empty input is an error and not an empty screen.
  EXPECT_THROW(DecodeTextArt(Bytes(""), TextArtKind::ansi), retroview::PictureError);
}

TEST(TextArt, SauceSaysTheBackgroundAndTheSpacing) {
  // Without a SAUCE record the defaults are nine-dot cells and bit 7 as blink.
  const TextArt plain = DecodeTextArt(Bytes("A"), TextArtKind::ansi);
  EXPECT_EQ(plain.look.cell_width, 9);
  EXPECT_FALSE(plain.look.bright_background);
  // Flag bit 0 turns blink into bright backgrounds, and 01 in bits 1 and 2 asks for eight-dot
  // letters, so the value 3 changes both defaults at once.
  const TextArt ice = DecodeTextArt(Bytes(WithSauce("A", 1, 1, 80, 0x01 | 0x02)), TextArtKind::ansi);
  EXPECT_TRUE(ice.look.bright_background);
  EXPECT_EQ(ice.look.cell_width, 8);
  ASSERT_TRUE(ice.sauce.has_value());
}

TEST(TextArt, BinaryTextAndXbinForms) {
  // 160 bytes a row without SAUCE; SAUCE's file type is half the width.
  std::string bin;
  // Each cell is its character and then its attribute, and the attribute is the cell's own number,
  // so a misplaced cell shows at once. 200 cells in rows of 80 make two full rows and a half one,
  // which counts as the third.
  for (int i = 0; i < 200; ++i) bin += {static_cast<char>('a' + i % 26), static_cast<char>(i)};
  const TextArt rows = DecodeTextArt(Bytes(bin), TextArtKind::binary_text);
  EXPECT_EQ(rows.screen.columns, 80);
  EXPECT_EQ(rows.screen.rows, 3);
  // Column 1 of row 1 is cell 80 + 1 = 81, whose letter is 81 % 26 = 3 after 'a', a 'd'.
  EXPECT_EQ(rows.screen.at(1, 1).character, 'a' + 81 % 26);
  EXPECT_EQ(rows.screen.at(1, 1).attribute, 81);
  // File type 20 means 40 columns, so the same 200 cells make exactly five rows, and row 1 begins
  // with cell 40.
  const TextArt narrow = DecodeTextArt(Bytes(WithSauce(bin, 5, 20, 0, 0)), TextArtKind::binary_text);
  EXPECT_EQ(narrow.screen.columns, 40);
  EXPECT_EQ(narrow.screen.rows, 5);
  EXPECT_EQ(narrow.screen.at(0, 1).attribute, 40);

  // XBin 4x2 with a palette and compression: one run of each form.
  std::string xbin = std::string("XBIN\x1a") + '\x04' + '\0' + '\x02' + '\0' + '\x10' + '\x05';
  // The header's last byte, 05h, announces a palette (bit 0) and compression (bit 2), so these 48
  // bytes must come before the cells. Each component has six bits, 0 to 63.
  for (int c = 0; c < 16; ++c) xbin += {static_cast<char>(c * 4), '\0', static_cast<char>(63)};
  // The top two bits of a run's first byte choose its form and the low six hold the count less
  // one: 01h is two plain cells, and C1h is form 3, also of two. The first two runs fill row 0 and
  // the other two fill row 1, so no run crosses a row's end.
  xbin += {'\x01', 'A', '\x1f', 'B', '\x2f'};  // two cells as they are
  xbin += {'\x41', 'C', '\x01', '\x02'};       // one character, two attributes
  xbin += {'\x81', '\x03', 'D', 'E'};          // one attribute, two characters
  xbin += {'\xC1', 'F', '\x04'};               // one cell twice; the rest past the cells
  const TextArt x = DecodeTextArt(Bytes(xbin), TextArtKind::xbin);
  EXPECT_EQ(x.screen.columns, 4);
  EXPECT_EQ(x.screen.rows, 2);
  // The cells are stored row after row, so the first four here are row 0.
  const std::vector<retroview::TextCell> expected = {{'A', 0x1f}, {'B', 0x2f}, {'C', 0x01}, {'C', 0x02},
                                                     {'D', 0x03}, {'E', 0x03}, {'F', 0x04}, {'F', 0x04}};
  EXPECT_EQ(x.screen.cells, expected);
  EXPECT_EQ(x.colors[1], 0x1000FFu);  // 4 widened: 16
  // Flag bit 1 was not set, so the file brings no font, although the header gives a glyph height
  // of 16.
  EXPECT_FALSE(x.font.has_value());

  const std::string header = "XBIN\x1a";
  // The explicit length 6 is needed because the header fields contain zero bytes, at which a plain
  // literal would end. Numbers are low byte first, so 88 13 is 1388h, 5000. A 16-row font needs
  // 4096 bytes, and only 100 follow.
  const std::string refused[] = {
      header + std::string("\x00\x00\x19\x00\x10\x00", 6),                           // no columns
      header + std::string("\x88\x13\x19\x00\x10\x00", 6),                           // 5000 columns
      header + std::string("\x50\x00\x19\x00\x10\x01", 6),                           // the palette cut short
      header + std::string("\x50\x00\x19\x00\x10\x02", 6) + std::string(100, '\0'),  // the font cut short
      "XBI",
  };
  for (const std::string& file : refused)
    EXPECT_THROW(DecodeTextArt(Bytes(file), TextArtKind::xbin), retroview::PictureError);
}

// The drawing programs' files, made by hand: ADF with its EGA palette and
// font, iCE Draw with its runs and its font and palette at the end,
// TundraDraw with its moves and colours of 24 bits brought to the nearest
// of the sixteen; each damaged one refused.
std::string ArtworxFile(const std::string& cells) {
  // The version byte, then 192 bytes of palette and 4096 of font: cells begin at byte 4289. The
  // cuts at 100 and 1000 bytes in the refused files therefore fall in the palette and in the font.
  std::string file = "\x01";
  // The three components run differently, so an entry taken from the wrong place or with its
  // colours swapped does not match: entry 20 is 20, 43, 10.
  for (int entry = 0; entry < 64; ++entry)
    file += {static_cast<char>(entry), static_cast<char>(63 - entry), static_cast<char>(entry / 2)};
  // Only the glyph 'A' is not blank, and each of its rows holds its own number, so row 5 reads
  // back as 5.
  for (int glyph = 0; glyph < 256; ++glyph)
    for (int row = 0; row < 16; ++row) file += static_cast<char>(glyph == 'A' ? row : 0);
  return file + cells;
}

// Builds a file of a 12-byte header, the cells, then 4096 bytes of font and 48 of palette. The
// header gives the last column, not the width: 3 means four columns. Its last row is fixed at 1,
// yet the tests expect far more rows from long runs, so the height follows from the cells.
std::string IceDrawFile(uint16_t last_column, const std::string& cells) {
  std::string file = std::string("\x04") + "1.4" + std::string("\0\0\0\0", 4);
  file += {static_cast<char>(last_column & 0xFF), static_cast<char>(last_column >> 8), '\x01', '\0'};
  file += cells;
  // The glyph 'B' is one dot that moves right a step a row and starts again after eight: row 9 is
  // 80h shifted by 1, 40h.
  for (int glyph = 0; glyph < 256; ++glyph)
    for (int row = 0; row < 16; ++row) file += static_cast<char>(glyph == 'B' ? 0x80 >> (row % 8) : 0);
  // The largest component is 3 * 15 = 45, still within the six bits of a palette value.
  for (int c = 0; c < 16; ++c) file += {static_cast<char>(c), static_cast<char>(2 * c), static_cast<char>(3 * c)};
  return file;
}

// Writes the high byte first, as TundraDraw stores its positions and colours, unlike the
// low-byte-first numbers of the other formats here. 2 becomes 00 00 00 02.
std::string Big32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

TEST(TextArt, TheDrawingProgramsFiles) {
  // The first cell and 158 zero bytes fill the 160 bytes of row 0, so Z opens row 1.
  const TextArt adf =
      DecodeTextArt(Bytes(ArtworxFile("A\x1f" + std::string(158, '\0') + "Z\x4e")), TextArtKind::artworx);
  EXPECT_EQ(adf.screen.columns, 80);
  EXPECT_EQ(adf.screen.rows, 2);
  EXPECT_EQ(adf.screen.at(0, 0), (retroview::TextCell{'A', 0x1f}));
  EXPECT_EQ(adf.screen.at(0, 1), (retroview::TextCell{'Z', 0x4e}));
  // Text colour 6 is palette register 6's entry 20, colour 9 entry 57.
  EXPECT_EQ(adf.colors[6], 0x51AE28u);  // 20, 43, 10 widened
  EXPECT_EQ(adf.colors[9], 0xE71871u);  // 57, 6, 28 widened
  ASSERT_TRUE(adf.font.has_value());
  EXPECT_EQ(adf.font->Row('A', 5), 5);
  EXPECT_TRUE(adf.look.bright_background);

  // Four columns: a cell, a run of five, a cell.
  const TextArt idf = DecodeTextArt(Bytes(IceDrawFile(3, std::string("A\x1f\x01\x00\x05\x00"
                                                                     "B\x2e"
                                                                     "C\x4c",
                                                                     10))),
                                    TextArtKind::ice_draw);
  EXPECT_EQ(idf.screen.columns, 4);
  EXPECT_EQ(idf.screen.rows, 2);
  // The run is the mark 01 00, the count 05 00 and one cell. It begins at column 1 and goes on
  // into row 1, so runs may cross a row's end. Seven cells leave the eighth place, which is filled
  // with a grey blank.
  const std::vector<retroview::TextCell> idf_cells = {{'A', 0x1f}, {'B', 0x2e}, {'B', 0x2e}, {'B', 0x2e},
                                                      {'B', 0x2e}, {'B', 0x2e}, {'C', 0x4c}, {' ', 0x07}};
  EXPECT_EQ(idf.screen.cells, idf_cells);
  EXPECT_EQ(idf.colors[5], 0x14283Cu);  // 5, 10, 15 widened
  ASSERT_TRUE(idf.font.has_value());
  EXPECT_EQ(idf.font->Row('B', 9), 0x40);
  EXPECT_TRUE(idf.look.bright_background);
  // A run past the rows' limit stops there.
  EXPECT_EQ(DecodeTextArt(Bytes(IceDrawFile(0, std::string("\x01\x00\xff\xff"
                                                           "x\x07",
                                                           6) +
                                                   std::string("\x01\x00\xff\xff"
                                                               "y\x07",
                                                               6))),
                          TextArtKind::ice_draw)
                .screen.rows,
            retroview::kMaxTextArtRows);

  // 0000B0h is nearest blue (1), FE5656h light red (12), FFFF55h yellow
  // (14), 555555h dark grey (8), 00AA00h green (2).
  const std::string tnd = std::string("\x18TUNDRA24") + "H" + "\x02i" + Big32(0x0000B0) + "\x02j" + Big32(0xFE5656) +
                          "\x06x" + Big32(0xFFFF55) + Big32(0x555555) + "\x01" + Big32(2) + Big32(78) + "yzw" +
                          "\x04q" + Big32(0x00AA00) + "\x01" + Big32(0x7FFFFFFF) + Big32(0xFFFFFFFF) + "e";
  // Byte 1 moves to a row and a column, 2 sets the foreground, 4 the background and 6 both; the
  // last three also draw the character that follows them. Other bytes are drawn in the current
  // colours.
  const TextArt tundra = DecodeTextArt(Bytes(tnd), TextArtKind::tundra_draw);
  EXPECT_EQ(tundra.screen.columns, 80);
  EXPECT_EQ(tundra.screen.rows, 4) << "a move past the rows' limit draws nothing";
  // The colours last until changed, so y, z and w keep x's 8Eh, and q takes green behind the
  // yellow it inherits: 2Eh. From column 78, y and z reach the edge and w wraps to row 3.
  const Cell tundra_cells[] = {{0, 0, 'H', 0x07},  {1, 0, 'i', 0x01},  {2, 0, 'j', 0x0C}, {3, 0, 'x', 0x8E},
                               {78, 2, 'y', 0x8E}, {79, 2, 'z', 0x8E}, {0, 3, 'w', 0x8E}, {1, 3, 'q', 0x2E}};
  for (const Cell& cell : tundra_cells) {
    EXPECT_EQ(tundra.screen.at(cell.column, cell.row).character, cell.character) << cell.column << "," << cell.row;
    EXPECT_EQ(tundra.screen.at(cell.column, cell.row).attribute, cell.attribute) << cell.column << "," << cell.row;
  }
  // The background has all sixteen colours here, so the 8 in 8Eh is dark grey and not a blinking
  // black.
  EXPECT_TRUE(tundra.look.bright_background);
  EXPECT_FALSE(tundra.font.has_value());
  // A command the file ends within is dropped.
  EXPECT_EQ(DecodeTextArt(Bytes(std::string("\x18TUNDRA24") + "ab\x02"
                                                              "c\x00\x00"),
                          TextArtKind::tundra_draw)
                .screen.cells[2],
            (retroview::TextCell{' ', 0x07}));

  struct Refused {
    const char* what;
    std::string file;
    TextArtKind kind;
  };
  // Most of these start from a well-formed file and damage it. Cutting the IDF to 2000 bytes
  // leaves less than the 4144 its font and palette need, and a last column of 1999 means 2000
  // columns.
  const Refused refused[] = {
      {"an ADF of another version", "\x02" + ArtworxFile("").substr(1), TextArtKind::artworx},
      {"an ADF's palette cut short", ArtworxFile("").substr(0, 100), TextArtKind::artworx},
      {"an ADF's font cut short", ArtworxFile("").substr(0, 1000), TextArtKind::artworx},
      {"an ADF of no cells", ArtworxFile(""), TextArtKind::artworx},
      {"an IDF's header cut short", std::string("\x04") + "1.4\0\0", TextArtKind::ice_draw},
      {"an IDF without its font", IceDrawFile(79, "A\x07").substr(0, 2000), TextArtKind::ice_draw},
      {"an IDF ending before it begins", IceDrawFile(3, "A\x07").replace(4, 2, "\x09\x00"), TextArtKind::ice_draw},
      {"an IDF 2000 columns wide", IceDrawFile(1999, "A\x07"), TextArtKind::ice_draw},
      {"an IDF without its signature", "X" + IceDrawFile(3, "A\x07").substr(1), TextArtKind::ice_draw},
      {"a TND without its signature", "\x18TUNDRA23ab", TextArtKind::tundra_draw},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_THROW(DecodeTextArt(Bytes(r.file), r.kind), retroview::PictureError);
  }
}

// Signatures first, then the SAUCE record, then the name.
TEST(TextArt, EachKindIsToldApart) {
  // The kind is empty where the bytes, the record and the name together do not tell of text art.
  struct Case {
    std::string start;
    std::optional<std::pair<uint8_t, uint8_t>> sauce;  // data type, file type
    const char* name;
    std::optional<TextArtKind> kind;
  };
  // A long signature wins over any record or name. The single byte 01h is too common for that and
  // counts only with an .adf name: with the same ANSI record, a.adf is Artworx and a.txt is ANSI.
  // A record of data type 2 outweighs even an .adf name, so that case has no kind. Extensions
  // match in either letter case.
  const Case cases[] = {
      {"A", std::nullopt, "x.adf", TextArtKind::artworx},
      {"A", std::nullopt, "x.IDF", TextArtKind::ice_draw},
      {"A", std::nullopt, "x.tnd", TextArtKind::tundra_draw},
      {std::string("\x04") + "1.4", std::nullopt, "x.dat", TextArtKind::ice_draw},
      {"\x18TUNDRA24", std::nullopt, "x", TextArtKind::tundra_draw},
      {"\x18TUNDRA24", std::make_pair(uint8_t{1}, uint8_t{1}), "x.ans", TextArtKind::tundra_draw},
      {"\x01", std::make_pair(uint8_t{1}, uint8_t{1}), "a.adf", TextArtKind::artworx},
      {"\x01", std::make_pair(uint8_t{5}, uint8_t{80}), "a.adf", TextArtKind::artworx},
      {"\x01", std::make_pair(uint8_t{1}, uint8_t{1}), "a.txt", TextArtKind::ansi},
      {"A", std::make_pair(uint8_t{1}, uint8_t{8}), "a", TextArtKind::tundra_draw},
      {"A", std::make_pair(uint8_t{2}, uint8_t{0}), "a.adf", std::nullopt},
      {"A", std::nullopt, "x.txt", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<retroview::SauceRecord> sauce;
    // A case without a pair passes no record at all, which is not the same as a record with its
    // types at zero.
    if (c.sauce) {
      sauce.emplace();
      sauce->data_type = c.sauce->first;
      sauce->file_type = c.sauce->second;
    }
    EXPECT_EQ(retroview::TextArtKindOf(Bytes(c.start), sauce, c.name), c.kind);
  }
}

// Each form the text mode writes opens again, in retroview and rgbconv, as
// the same screen; art is told by its SAUCE record whatever its name, and
// without one by its extension.
TEST(TextArt, TheWrittenArtOpensAsTheSameScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(160, 100, Pattern(160, 100, 5)));
  // This picture of the screen is the reference for the whole test: each later one must equal it
  // byte for byte.
  ASSERT_EQ(RunViewerArgs(dir, {"-m", "vga-text", "-o", "x.png", "pic.png"}).exit_status, 0);
  const std::string screen = ReadFile(dir + "/x.png");
  for (const std::string form : {"ans", "bin", "xb"}) {
    SCOPED_TRACE(form);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", "vga-text", "-o", "x." + form, "pic.png"}).exit_status, 0);
    // The art is opened in the mode that wrote it, so nothing may change on the way through the
    // file.
    const auto again = RunViewerArgs(dir, {"-m", "vga-text", "-o", "y.png", "x." + form});
    ASSERT_EQ(again.exit_status, 0) << again.err;
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files
    // on a failure.
    EXPECT_TRUE(ReadFile(dir + "/y.png") == screen) << "not the same screen";
    const auto converted = RunRgbconv(dir, {"x." + form, "z.rgb"});
    ASSERT_EQ(converted.exit_status, 0) << converted.err;
    const std::string rgb = ReadFile(dir + "/z.rgb");
    // The .rgb file starts with width and height, two bytes each, low byte first: D0 02 is 2D0h,
    // 720, and 90 01 is 190h, 400. Three bytes a pixel follow.
    EXPECT_EQ(rgb.substr(0, 4), std::string("\xd0\x02\x90\x01", 4)) << "720x400";
    EXPECT_EQ(rgb.size(), 4u + 3u * 720u * 400u);
  }
  // The ANSI file's SAUCE record tells it under any name; a name alone, without.
  WriteFile(dir + "/art.txt", ReadFile(dir + "/x.ans"));
  EXPECT_EQ(RunViewerArgs(dir, {"-m", "vga-text", "-o", "t.png", "art.txt"}).exit_status, 0);
  EXPECT_TRUE(ReadFile(dir + "/t.png") == screen);
  WriteFile(dir + "/bare.ANS", "\x1b[1;37;41mhello");
  EXPECT_EQ(RunViewerArgs(dir, {"-o", "bare.png", "bare.ANS"}).exit_status, 0);
  // Art taller than a picture can be shows its first rows.
  std::string tall;
  // 3000 rows of 16 lines would be 48000 lines. The height expected below, 7FF0h or 32752, is 2047
  // whole rows, so the cut falls between rows and not inside one.
  for (int row = 0; row < 3000; ++row) tall += "\x1b[" + std::to_string(31 + row % 7) + "m\xdb\r\n";
  WriteFile(dir + "/tall.ans", tall);
  const auto tall_run = RunRgbconv(dir, {"tall.ans", "tall.rgb"});
  ASSERT_EQ(tall_run.exit_status, 0) << tall_run.err;
  EXPECT_EQ(ReadFile(dir + "/tall.rgb").substr(0, 4), std::string("\xd0\x02\xf0\x7f", 4)) << "720x32752";
  WriteFile(dir + "/bare.txt", "\x1b[1;37;41mhello");
  // The same bytes opened as bare.ANS; with a .txt name and no record nothing marks them as art,
  // so the viewer must fail.
  EXPECT_NE(RunViewerArgs(dir, {"-o", "bare2.png", "bare.txt"}).exit_status, 0);
}

// Art taller than a screen, in a text mode: -o writes one tall screen of
// the whole art, each screen of it the one its rows alone make, the last
// cut where the art ends; --pages one screen a file; the tall ANSI form
// opens again as the same tall screen.
TEST(TextArt, TallArtIsOneTallScreenOrAScreenAFile) {
  const std::string dir = ScratchDir();
  // Length, colours and shade change from row to row, so a shifted row cannot pass for its
  // neighbour. The reset at the end keeps a row's colours from reaching the next, which lets the
  // art be divided between any two rows and still draw the same.
  const auto row_of_art = [](int row) {
    return "\x1b[" + std::to_string(row % 2) + ";" + std::to_string(31 + row % 7) + ";" + std::to_string(40 + row % 5) +
           "m" + std::string(1 + row % 60, static_cast<char>(0xB0 + row % 3)) + "\x1b[0m\r\n";
  };
  std::string whole;
  std::string screens[3];
  for (int row = 0; row < 60; ++row) {
    whole += row_of_art(row);
    // Rows 0 to 24 go to the first screen, 25 to 49 to the second, and the last ten to the third.
    screens[row / 25] += row_of_art(row);
  }
  WriteFile(dir + "/tall.ans", whole);
  for (int page = 0; page < 3; ++page) WriteFile(dir + "/page" + std::to_string(page) + ".ans", screens[page]);
  const auto tall = RunViewerArgs(dir, {"-m", "vga-text", "-o", "tall.png", "tall.ans"});
  ASSERT_EQ(tall.exit_status, 0) << tall.err;
  const auto apart = RunViewerArgs(dir, {"-m", "vga-text", "--pages", "-o", "apart.png", "tall.ans"});
  ASSERT_EQ(apart.exit_status, 0) << apart.err;
  const IndexedPng whole_screen = ReadIndexedPng(dir + "/tall.png");
  ASSERT_EQ(whole_screen.width, 720);
  ASSERT_EQ(whole_screen.height, 60 * 16);
  EXPECT_TRUE(whole_screen.has_phys);
  // A 720x400 screen shown at 4:3 has pixels 20 wide to 27 high, so the densities stand the other
  // way round, 27 across to 20 down. The tall picture must keep this ratio and not be squeezed to
  // 4:3 as a whole.
  EXPECT_EQ(whole_screen.phys_x * 20, whole_screen.phys_y * 27) << "the pixels' shape of one VGA text screen";
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const std::string name = "page" + std::to_string(page);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", "vga-text", "-o", name + ".png", name + ".ans"}).exit_status, 0);
    const IndexedPng alone = ReadIndexedPng(dir + "/" + name + ".png");
    // A screen by itself is always full height: the third has ten rows of art and is still 400
    // lines.
    ASSERT_EQ(alone.height, 400);
    EXPECT_TRUE(ReadFile(dir + "/apart-" + std::to_string(page + 1) + ".png") == ReadFile(dir + "/" + name + ".png"));
    int wrong = 0;
    // The tall picture ends with the art, at 960 lines, so the third screen is compared over only
    // 960 - 800 = 160 of its 400 lines. Colours are compared, not palette indices, so the order of
    // the two palettes does not matter.
    for (int y = 0; y < std::min(400, whole_screen.height - 400 * page); ++y)
      for (int x = 0; x < 720; ++x) wrong += whole_screen.color_at(x, 400 * page + y) == alone.color_at(x, y) ? 0 : 1;
    EXPECT_EQ(wrong, 0) << "pixels of the tall screen not as the screen of its rows alone";
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/apart-4.png"));
  ASSERT_EQ(RunViewerArgs(dir, {"-m", "vga-text", "-o", "tall-again.ans", "tall.ans"}).exit_status, 0);
  ASSERT_EQ(RunViewerArgs(dir, {"-m", "vga-text", "-o", "tall-again.png", "tall-again.ans"}).exit_status, 0);
  EXPECT_TRUE(ReadFile(dir + "/tall-again.png") == ReadFile(dir + "/tall.png"));
  // Into a folder, NAME.MODE-N, the mode's rows a screen (80x50: two);
  // without -o, no pages to write.
  ASSERT_EQ(RunViewerArgs(dir, {"-m", "vga-text50", "--pages", "-o", "out/", "tall.ans"}).exit_status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/out/tall.vga-text50-2.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/out/tall.vga-text50-3.png"));
  EXPECT_EQ(RunViewerArgs(dir, {"--pages", "tall.ans"}).exit_status, 2);
  EXPECT_EQ(RunViewerArgs(dir, {"-m", "vga-text", "--pages", "-o", "-", "tall.ans"}).exit_status, 2)
      << "screens one after the other on standard output are no file";
}

// ansilove draws a hand-made ANSI file of blocks and blanks in every
// foreground and background, placed by cursor moves, saves and restores,
// in the colours of our screen, cell by cell.
TEST(TextArt, AnsiloveDrawsHandMadeArtInOurColours) {
  const std::string ansilove = retroview::testing::FindProgram("ansilove");
  if (ansilove.empty()) GTEST_SKIP() << "ansilove is not installed (scripts/install-deps.sh --tests)";
  const std::string dir = ScratchDir();
  std::string art = "\x1b[2J";
  for (int row = 0; row < 25; ++row) {
    // Each row is placed by its own cursor move, so the picture does not depend on what either
    // reader does after writing column 80.
    art += "\x1b[" + std::to_string(row + 1) + ";1H";
    for (int column = 0; column < 80; column += 2) {
      const int fore = (row + column) % 8, back = (column / 2) % 8;
      // The leading 0 clears the bold of the pair before; without it, bold once set would stay on
      // for the rest of the art.
      art += "\x1b[0;" + std::string((row + column / 2) % 3 == 0 ? "1;" : "") + std::to_string(30 + fore) + ";" +
             std::to_string(40 + back) + "m";
      // Save, go home, restore: together they must change nothing. A reader that missed the
      // restore would draw the following cells from the top left corner.
      if (column % 10 == 4) art += "\x1b[s\x1b[1;1H\x1b[u";
      // Each pair has one full block, which shows the foreground, and one blank, which shows the
      // background. Their order alternates from pair to pair.
      art += (column / 2) % 2 ? "\xdb " : " \xdb";
    }
  }
  WriteFile(dir + "/hand.ans", art);
  const auto ours = RunViewerArgs(dir, {"-m", "vga-text", "-o", "ours.png", "hand.ans"});
  ASSERT_EQ(ours.exit_status, 0) << ours.err;
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  ASSERT_EQ(
      retroview::testing::RunProgram(ansilove, {"-q", "-b", "9", "-o", "theirs.png", "hand.ans"}, options).exit_status,
      0);
  const IndexedPng mine = ReadIndexedPng(dir + "/ours.png");
  const IndexedPng theirs = ReadIndexedPng(dir + "/theirs.png");
  ASSERT_EQ(mine.width, 720);
  ASSERT_EQ(mine.height, 400);
  ASSERT_EQ(theirs.width, 720);
  // The smaller height bounds the loop below, so a short picture from ansilove fails the row check
  // without being read past its end.
  const int rows = std::min(25, theirs.height / 16);
  EXPECT_EQ(rows, 25);
  int wrong = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < 80; ++column)
      for (const int y : {0, 7, 15})
        for (const int x : {0, 4, 8}) {
          // The dots taken are the first, a middle and the last of a 9x16 cell. Dot 8 is the ninth
          // column, which a full block must fill too.
          const int px = column * 9 + x, py = row * 16 + y;
          // The two files may number their colours differently, so the indices are looked up in
          // each one's palette before they are compared.
          wrong += mine.palette[mine.at(px, py)] == theirs.palette[theirs.at(px, py)] ? 0 : 1;
        }
  EXPECT_EQ(wrong, 0) << "cells drawn in other colours than ansilove's";
}

// ansilove draws hand-made ADF, IDF and TundraDraw files of blocks and
// blanks in every foreground and background (the two with a palette given
// the EGA's colours, the TundraDraw file the sixteen as 24-bit colours) in
// the colours of our screen, cell by cell.
TEST(TextArt, AnsiloveDrawsTheDrawingProgramsFilesInOurColours) {
  const std::string ansilove = retroview::testing::FindProgram("ansilove");
  if (ansilove.empty()) GTEST_SKIP() << "ansilove is not installed (scripts/install-deps.sh --tests)";
  const std::string dir = ScratchDir();
  std::string cells;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      // Gives blank, block, block, blank over each four columns, so both kinds of cell occur with
      // even and with odd columns.
      const bool lit = ((column / 2) % 2 == 1) != (column % 2 == 1);
      // The background is in the high four bits and runs through all sixteen colours, changing
      // every two columns; the foreground changes with each column and row. At row 0, column 3
      // this is a blank with attribute 13h.
      cells +=
          {static_cast<char>(lit ? 0xDB : 0x20), static_cast<char>(((column / 2) % 16) << 4 | (row + column) % 16)};
    }
  std::string font;
  // The files bring their own font, in which only the block has dots, so a cell is wholly
  // foreground or wholly background.
  for (int glyph = 0; glyph < 256; ++glyph) font += std::string(16, glyph == 0xDB ? '\xff' : '\0');
  // Turns a six-bit EGA colour into palette components: bits 2, 1 and 0 add 42 to red, green and
  // blue, and bits 5, 4 and 3 add 21. 20 is binary 010100, so red is 42 and green 21: brown.
  const auto ega = [](int v) {
    return std::string{static_cast<char>(42 * ((v >> 2) & 1) + 21 * ((v >> 5) & 1)),
                       static_cast<char>(42 * ((v >> 1) & 1) + 21 * ((v >> 4) & 1)),
                       static_cast<char>(42 * (v & 1) + 21 * ((v >> 3) & 1))};
  };
  std::string adf = "\x01";
  for (int v = 0; v < 64; ++v) adf += ega(v);
  WriteFile(dir + "/art.adf", adf + font + cells);
  // Each run of one cell over three cells long compressed.
  std::string idf = std::string("\x04") + "1.4" + std::string("\0\0\0\0\x4f\0\x18\0", 8);
  for (size_t at = 0; at < cells.size();) {
    size_t end = at;
    while (end < cells.size() && cells.compare(end, 2, cells, at, 2) == 0) end += 2;
    const size_t run = (end - at) / 2;
    if (run >= 3) {
      idf += {'\x01', '\0', static_cast<char>(run & 0xFF), static_cast<char>(run >> 8)};
      idf += cells.substr(at, 2);
      at = end;
    } else {
      idf += cells.substr(at, 2);
      at += 2;
    }
  }
  // In this format the font and the palette follow the cells, the reverse of the ADF above.
  idf += font;
  // These are the EGA colours of text colours 0 to 15. The ADF carries all 64 and is read through
  // the same choice, while this file stores just the sixteen; 20 stands at place 6 for brown.
  for (const int v : {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}) idf += ega(v);
  WriteFile(dir + "/art.idf", idf);
  std::string tnd = "\x18TUNDRA24";
  // Bits 2, 1 and 0 give AAh of red, green and blue, and bit 3 adds 55h to each. Colour 6 has its
  // green lowered to 55h, so it is the brown AA5500h and not a dark yellow; colour 12 is FF5555h.
  const auto rgb = [](int c) {
    return Big32(uint32_t((c & 4 ? 0xAA : 0) + (c & 8 ? 0x55 : 0)) << 16 |
                 uint32_t(c == 6 ? 0x55 : (c & 2 ? 0xAA : 0) + (c & 8 ? 0x55 : 0)) << 8 |
                 uint32_t((c & 1 ? 0xAA : 0) + (c & 8 ? 0x55 : 0)));
  };
  for (size_t cell = 0; cell < cells.size() / 2; ++cell) {
    // Each row starts with a move to column 0, so neither reader has to wrap at the edge.
    if (cell % 80 == 0) tnd += "\x01" + Big32(uint32_t(cell / 80)) + Big32(0);
    const uint8_t attribute = static_cast<uint8_t>(cells[2 * cell + 1]);
    // Both colours are written for each cell, so none depends on the colours left by the one
    // before.
    tnd += "\x06" + cells.substr(2 * cell, 1) + rgb(attribute & 15) + rgb(attribute >> 4);
  }
  WriteFile(dir + "/art.tnd", tnd);
  for (const std::string name : {"art.adf", "art.idf", "art.tnd"}) {
    SCOPED_TRACE(name);
    const auto ours = RunViewerArgs(dir, {"-m", "vga-text", "-o", "ours.png", name});
    ASSERT_EQ(ours.exit_status, 0) << ours.err;
    retroview::testing::RunOptions options;
    options.working_dir = dir;
    ASSERT_EQ(
        retroview::testing::RunProgram(ansilove, {"-q", "-b", "9", "-o", "theirs.png", name}, options).exit_status, 0);
    // Both pictures are read as plain RGB, so they can be compared even if their files store
    // colours in different ways.
    const DecodedPng mine = ReadRgbPng(dir + "/ours.png");
    const DecodedPng theirs = ReadRgbPng(dir + "/theirs.png");
    ASSERT_EQ(mine.width, 720);
    ASSERT_EQ(mine.height, 400);
    // ansilove draws these in eight dots a cell, whatever it is told.
    const int their_cell = theirs.width / 80;
    ASSERT_TRUE(their_cell == 8 || their_cell == 9) << theirs.width;
    const int rows = std::min(25, theirs.height / 16);
    // One row fewer than 25 is accepted from ansilove; the cells of the rows it did draw are still
    // all compared.
    EXPECT_GE(rows, 24);
    int wrong = 0;
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < 80; ++column)
        for (const int y : {1, 9})
          for (const int x : {1, 5}) {
            // Three bytes a pixel, row after row. For row 1, column 1, y 1 and x 1 this is 3 * (17
            // * 720 + 10) = 36750. The other offset uses ansilove's own width and cell width, as
            // its columns may stand eight dots apart; dots 1 and 5 lie inside a cell of either
            // width.
            const size_t at_mine = 3 * (size_t(row * 16 + y) * 720 + size_t(column * 9 + x));
            const size_t at_theirs =
                3 * (size_t(row * 16 + y) * size_t(theirs.width) + size_t(column * their_cell + x));
            wrong +=
                std::equal(mine.rgb.begin() + std::ptrdiff_t(at_mine), mine.rgb.begin() + std::ptrdiff_t(at_mine) + 3,
                           theirs.rgb.begin() + std::ptrdiff_t(at_theirs))
                    ? 0
                    : 1;
          }
    EXPECT_EQ(wrong, 0) << "cells drawn in other colours than ansilove's";
  }
}

}  // namespace
}  // namespace rgbconv_testing
