/*
 * Picks the plainest of three spellings that keeps a name one shell word, testing its bytes first
 * and then whether ShownText would change it.
 */
#include "io/shell_word.h"

#include <algorithm>
#include <cstdio>

#include "io/shown_text.h"

namespace retroview {
namespace {

bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_./+-:@%,=").find(c) != std::string_view::npos;
}

}  // namespace

std::string ShellWord(std::string_view name) {
  const std::string word = !name.empty() && name[0] == '-' ? "./" + std::string(name) : std::string(name);
  // An empty name is kept out here and leaves below as '', since an empty unquoted word would
  // vanish from the command.
  if (!word.empty() && std::all_of(word.begin(), word.end(), IsPlain)) return word;
  if (ShownText(word) == word) {
    // Printable: single quotes keep everything but a single quote, which
    // closes them, is given escaped, and they open again.
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (const char c : word) {
    // Unsigned, because where char is signed the byte 0xc3 would print as ffffffc3 and be cut to
    // \xff instead of giving \xc3.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace retroview
