#pragma once
// The picture's name in the names of the files made of it: batch output
// and the studio's saves name them alike.
#include <filesystem>
#include <string>
#include <string_view>

#include "format/modes.h"

#include "capture/vram_set.h"

namespace retroview {

// The file name without its extension (a set of video-memory files without
// its first file's suffix: "photo.ega" for "photo.ega.plane0.bsv"); "stdin"
// for standard input, and "picture" where the argument ends in no file name
// at all (a slash).
inline std::string OutputNameOf(const std::string& argument) {
  if (argument == "-") return "stdin";
  const std::string name = std::filesystem::path(argument).filename().string();
  const std::string_view set_suffix = FirstVramSuffix(name);
  const std::string stem = set_suffix.empty() ? std::filesystem::path(argument).stem().string()
                                              : name.substr(0, name.size() - set_suffix.size());
  return stem.empty() ? "picture" : stem;
}

// The name of a screen's file: NAME.MODE and the suffix (".png").
inline std::string ScreenFileName(std::string_view name, const ModeFacts& mode, std::string_view suffix) {
  return std::string(name) + "." + std::string(mode.name) + std::string(suffix);
}

}  // namespace retroview
