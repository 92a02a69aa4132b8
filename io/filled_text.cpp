/*
 * Breaks text at spaces, filling one line and handing it over once the next word no longer fits.
 * One routine measures in bytes, drops surplus spaces and lets a long word overrun; the other
 * counts bytes or UTF-8 characters and cuts such a word with the help of the two functions between
 * them.
 */
#include "io/filled_text.h"

#include <algorithm>

#include "format/utf8.h"

namespace retroview {

std::string FilledParagraph(std::string_view text, size_t width) {
  std::string filled, line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // The 1 is the joining space: "hello" and "world" need 11, so width 10 parts them. An empty
    // line takes its word whatever the length.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      filled += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    at = end;
  }
  if (!line.empty()) filled += line + "\n";
  return filled;
}

namespace {

size_t CharactersIn(std::string_view text, TextUnits units) {
  if (units == TextUnits::bytes) return text.size();
  Utf8Walk walk;
  size_t characters = 0;
  for (const char c : text) characters += walk.StartsCharacter(static_cast<uint8_t>(c)) ? 1 : 0;
  return characters;
}

// The bytes of the first `characters` characters of `text`.
size_t BytesOfFirst(std::string_view text, size_t characters, TextUnits units) {
  if (units == TextUnits::bytes) return std::min(characters, text.size());
  Utf8Walk walk;
  size_t seen = 0;
  // Stops at the start of the character after the wanted ones, so that a cut never lands inside a
  // character.
  for (size_t i = 0; i < text.size(); ++i)
    if (walk.StartsCharacter(static_cast<uint8_t>(text[i])) && seen++ == characters) return i;
  return text.size();
}

}  // namespace

std::vector<std::string> WrappedLines(std::string_view text, size_t columns, TextUnits units) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const std::string_view word =
        text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
    at = space == std::string_view::npos ? text.size() : space + 1;
    if (!line.empty() && CharactersIn(line, units) + 1 + CharactersIn(word, units) > columns) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // "abcdefgh" at 3 columns gives "abc" and "def"; "gh" stays in the line for the next word to
    // join. With 0 columns the cut would remove nothing and the loop would not end.
    while (columns > 0 && CharactersIn(line, units) > columns) {
      const size_t cut = BytesOfFirst(line, columns, units);
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace retroview
