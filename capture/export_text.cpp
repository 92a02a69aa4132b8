#include "capture/export_text.h"

#include <algorithm>
#include <stdexcept>

#include "capture/byte_order.h"
#include "render/text/code_page_437.h"

namespace retroview {
namespace {

// The screen's cells; of screens stacked into one taller (tall text art
// written whole), the rows of them all.
TextGeometry TextOf(const VideoAdapter& screen) {
  const TextGeometry* text = FindTextGeometry(screen.mode);
  const size_t row_bytes = text == nullptr ? 0 : 2 * static_cast<size_t>(text->columns);
  if (text == nullptr || screen.text_memory.size() < row_bytes * static_cast<size_t>(text->rows) ||
      screen.text_memory.size() % row_bytes != 0)
    throw std::invalid_argument("only a text mode's screen is written as text (ANSI, BIN, XBin)");
  TextGeometry cells = *text;
  cells.rows = static_cast<int>(screen.text_memory.size() / row_bytes);
  return cells;
}

// The font's name as SAUCE names the PC's fonts by the cells they draw.
std::string SauceFontName(const TextGeometry& text) {
  if (text.cell_height == 16) return "IBM VGA";
  if (text.cell_height == 14) return "IBM EGA";
  return text.cell_width == 9 ? "IBM VGA50" : "IBM EGA43";
}

void AppendField(std::vector<uint8_t>& out, const std::string& text, size_t size, char pad = ' ') {
  for (size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(i < text.size() ? text[i] : pad));
}

// The SAUCE record after the end-of-file mark: the data's kind and width,
// the background setting (iCE colours: bit 7 the background's intensity),
// the letter spacing and the font. No date, so that the same screen is the
// same file.
void AppendSauce(std::vector<uint8_t>& out, const VideoAdapter& screen, const TextGeometry& text, uint8_t data_type,
                 uint8_t file_type, const std::string& title) {
  const auto file_size = static_cast<uint32_t>(out.size());
  out.push_back(0x1A);
  AppendField(out, "SAUCE00", 7);
  AppendField(out, title, 35);
  AppendField(out, "", 20);
  AppendField(out, "", 20);
  AppendField(out, "", 8);
  AppendLe16(out, static_cast<uint16_t>(file_size));
  AppendLe16(out, static_cast<uint16_t>(file_size >> 16));
  out.push_back(data_type);
  out.push_back(file_type);
  AppendLe16(out, static_cast<uint16_t>(data_type == 1 ? text.columns : 0));
  AppendLe16(out, static_cast<uint16_t>(data_type == 1 ? text.rows : 0));
  AppendLe16(out, 0);
  AppendLe16(out, 0);
  out.push_back(0);  // no comments
  const uint8_t spacing = text.cell_width == 9 ? 0x04 : 0x02;
  out.push_back(static_cast<uint8_t>((screen.bright_background ? 0x01 : 0x00) | spacing));
  AppendField(out, SauceFontName(text), 22, '\0');
}

// The ANSI colour number (red 1, green 2, blue 4) of a PC colour's low
// three bits (blue 1, green 2, red 4).
constexpr uint8_t AnsiColor(uint8_t pc) { return static_cast<uint8_t>(((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2)); }

}  // namespace

std::vector<uint8_t> ScreenAnsi(const VideoAdapter& screen, const std::string& title) {
  const TextGeometry text = TextOf(screen);
  std::vector<uint8_t> out = {0x1B, '[', '0', 'm'};
  const auto append = [&out](const std::string& s) {
    for (const char c : s) out.push_back(static_cast<uint8_t>(c));
  };
  int shown = 0x07;  // the attribute the escapes have set
  for (int row = 0; row < text.rows; ++row) {
    // A row's trailing blanks on black end it with a line break; a full row
    // wraps to the next by itself, as ANSI.SYS wrapped at the last column.
    // The last row is written whole, so that the art is as tall as the
    // screen for a reader that ends it at its last drawn row.
    int end = text.columns;
    while (end > 0 && row + 1 < text.rows) {
      const size_t at = static_cast<size_t>(2 * (row * text.columns + end - 1));
      const uint8_t c = screen.text_memory[at], a = screen.text_memory[at + 1];
      if ((c != 0x20 && c != 0x00 && c != 0xFF) || (a & 0xF0) != 0) break;
      --end;
    }
    for (int column = 0; column < end; ++column) {
      const size_t at = static_cast<size_t>(2 * (row * text.columns + column));
      const uint8_t c = screen.text_memory[at], a = screen.text_memory[at + 1];
      if (a != shown) {
        // Reset, then bold for a bright foreground and blink for bit 7 (the
        // bright background where the file says iCE colours).
        std::string sgr = "\x1b[0";
        if (a & 0x08) sgr += ";1";
        if (a & 0x80) sgr += ";5";
        sgr += ";3" + std::to_string(AnsiColor(a & 7)) + ";4" + std::to_string(AnsiColor((a >> 4) & 7)) + "m";
        append(sgr);
        shown = a;
      }
      // A byte that ANSI.SYS acts on cannot stand for its glyph here; the
      // pictures drawn in text leave those glyphs out, and a blank stands
      // for any other screen's.
      out.push_back(IsActedOnInText(c) ? 0x20 : c);
    }
    if (end < text.columns && row + 1 < text.rows) append("\r\n");
  }
  append("\x1b[0m");
  AppendSauce(out, screen, text, 1, 1, title);
  return out;
}

std::vector<uint8_t> ScreenBin(const VideoAdapter& screen, const std::string& title) {
  const TextGeometry text = TextOf(screen);
  std::vector<uint8_t> out(screen.text_memory.begin(), screen.text_memory.end());
  // BinaryText: the file type is half the width.
  AppendSauce(out, screen, text, 5, static_cast<uint8_t>(text.columns / 2), title);
  return out;
}

std::vector<uint8_t> ScreenXbin(const VideoAdapter& screen) {
  const TextGeometry text = TextOf(screen);
  std::vector<uint8_t> out = {'X', 'B', 'I', 'N', 0x1A};
  AppendLe16(out, static_cast<uint16_t>(text.columns));
  AppendLe16(out, static_cast<uint16_t>(text.rows));
  out.push_back(static_cast<uint8_t>(text.cell_height));
  const GlyphFont* font =
      screen.character_generator ? screen.character_generator->FontOfHeight(text.cell_height) : nullptr;
  // Palette, font where there is one, and iCE colours where bit 7 is the
  // background's intensity; the cells uncompressed.
  out.push_back(static_cast<uint8_t>(0x01 | (font != nullptr ? 0x02 : 0) | (screen.bright_background ? 0x08 : 0)));
  for (int c = 0; c < 16; ++c) {
    const uint32_t rgb = screen.screen_colors[static_cast<size_t>(c)];
    for (const int shift : {16, 8, 0}) out.push_back(static_cast<uint8_t>(((rgb >> shift) & 0xFF) >> 2));
  }
  if (font != nullptr) out.insert(out.end(), font->rows.begin(), font->rows.end());
  out.insert(out.end(), screen.text_memory.begin(), screen.text_memory.end());
  return out;
}

}  // namespace retroview
