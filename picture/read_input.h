#pragma once
// Reading the input file whole, or standard input for "-".

#include <cstdint>
#include <string>
#include <vector>

namespace retroview {

// Reads the named file (or standard input when the name is "-") into memory.
// Throws PictureError for a missing or unreadable file, a directory or an
// empty file, and PictureInterrupted when `signal_fd` (-1: none) becomes
// readable while the input keeps it waiting.
std::vector<uint8_t> ReadInput(const std::string& path, int signal_fd = -1);

}  // namespace retroview
