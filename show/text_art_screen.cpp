#include "show/text_art_screen.h"

#include <algorithm>
#include <vector>

#include "render/text/code_page_437.h"
#include "show/text_fonts.h"

namespace retroview {
namespace {

// The VGA text screen's lines, which a screen of art fills in a graphics mode.
constexpr int kTextScreenLines = 400;

const TextGeometry* TextOf(const ModeFacts& mode) {
  return mode.road == Road::text ? FindTextGeometry(static_cast<VideoMode>(mode.bios_mode)) : nullptr;
}

// A field of the record, in code page 437, as UTF-8; control codes as
// blanks, so that a title cannot move a terminal's cursor.
std::string Cp437Text(const std::string& field) {
  std::string text;
  for (const char c : field) {
    const auto code = static_cast<uint8_t>(c);
    AppendCodePage437(text, code < 0x20 || code == 0x7F ? uint8_t{' '} : code);
  }
  return text;
}

}  // namespace

int TextArtScreenRows(const TextArt& art, const ModeFacts& mode) {
  if (const TextGeometry* text = TextOf(mode)) return text->rows;
  const int font_height = art.font ? art.font->height : art.font_height;
  return std::max(1, kTextScreenLines / std::max(font_height, 1));
}

int LastTextArtRow(const TextArt& art, const ModeFacts& mode) {
  return std::max(0, art.screen.rows - TextArtScreenRows(art, mode));
}

TextArtRows GraphicsTextArtRows(const TextArt& art, int first_row) {
  const int rows = TextArtScreenRows(art, kModes.front());
  return {std::clamp(first_row, 0, std::max(0, art.screen.rows - rows)), rows};
}

std::string SauceShown(const TextArt& art) {
  if (!art.sauce) return "";
  const SauceRecord& sauce = *art.sauce;
  std::vector<std::string> parts;
  std::string named;
  if (!sauce.title.empty()) named = "\u201c" + Cp437Text(sauce.title) + "\u201d";
  if (!sauce.author.empty()) named += (named.empty() ? "by " : " by ") + Cp437Text(sauce.author);
  if (!named.empty()) parts.push_back(named);
  // The width and the flags mean what they say only in character art
  // (ANSI and the like) and BinaryText, whose width is in the file type.
  if (sauce.data_type == 1 && sauce.type_info_1 > 0) parts.push_back(std::to_string(sauce.type_info_1) + " columns");
  if (sauce.data_type == 5 && sauce.file_type > 0) parts.push_back(std::to_string(2 * sauce.file_type) + " columns");
  if (!sauce.font_name.empty()) parts.push_back(Cp437Text(sauce.font_name) + " font");
  if (sauce.data_type == 1 || sauce.data_type == 5) parts.push_back(sauce.flags & 0x01 ? "iCE colours" : "blink");
  std::string shown;
  for (const std::string& part : parts) shown += (shown.empty() ? "" : ", ") + part;
  return shown;
}

Result<VideoAdapter> TextArtInMode(const MachineSettings& settings, const TextArt& art, int first_row,
                                   const ModeFacts& mode, bool bright_background) {
  const TextGeometry* text = TextOf(mode);
  if (text == nullptr) return Failure{"not a text mode"};
  std::shared_ptr<const CharacterGenerator> fonts = settings.character_generator;
  if (!fonts) {
    const Result<std::shared_ptr<const CharacterGenerator>> system = SystemCharacterGenerator();
    if (!system) return Failure{system.why()};
    fonts = *system;
  }
  // The art's own font is loaded into the character generator, as a
  // program showing it did, where it fits the mode's cells.
  if (art.font && art.font->height == text->cell_height) {
    auto with_own = std::make_shared<CharacterGenerator>(*fonts);
    (text->cell_height == 8    ? with_own->font8
     : text->cell_height == 14 ? with_own->font14
                               : with_own->font16) = *art.font;
    fonts = std::move(with_own);
  }
  VideoAdapter adapter;
  adapter.character_generator = std::move(fonts);
  SetAdapterMode(adapter, text->mode);
  for (int i = 0; i < 16; ++i) adapter.screen_colors[static_cast<size_t>(i)] = art.colors[static_cast<size_t>(i)];
  SetBlink(adapter, !(bright_background || art.look.bright_background));
  const int first = std::clamp(first_row, 0, std::max(art.screen.rows - 1, 0));
  const int rows = std::min(text->rows, art.screen.rows - first), columns = std::min(text->columns, art.screen.columns);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const TextCell& cell = art.screen.at(column, first + row);
      WriteTextCell(adapter, row * text->columns + column, cell.character, cell.attribute);
    }
  return adapter;
}

}  // namespace retroview
