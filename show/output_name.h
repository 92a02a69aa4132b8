#pragma once
// The picture's name in the names of the files made of it: batch output
// and the studio's saves name them alike.
#include <filesystem>
#include <string>

namespace retroview {

// The file name without its extension; "stdin" for standard input, and
// "picture" where the argument ends in no file name at all (a slash).
inline std::string OutputNameOf(const std::string& argument) {
  if (argument == "-") return "stdin";
  const std::string stem = std::filesystem::path(argument).stem().string();
  return stem.empty() ? "picture" : stem;
}

}  // namespace retroview
