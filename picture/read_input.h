#pragma once
// Reading the input file whole, or standard input for "-".

#include <cstdint>
#include <string>
#include <vector>

namespace retroview {

// Reads the named file (or standard input when the name is "-") into memory.
// Throws PictureError for a missing or unreadable file, a directory or an
// empty file.
std::vector<uint8_t> ReadInput(const std::string& path);

}  // namespace retroview
