#pragma once
// Pictures decoded by programs that are not ours: a reader run on a file,
// writing a binary PPM on standard output, so that a format we write is
// checked against someone else's idea of it.
#include <string>
#include <vector>

#include "support/png_file.h"

namespace retroview::testing {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row

  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The full path of `program` found on PATH; empty if there is none.
std::string FindProgram(const std::string& program);

// Runs `program` (found on PATH) with `args` and reads its standard output
// as a binary PPM, its samples brought to the nearest 8-bit value where
// their range is not 0..255. Throws std::runtime_error if it is missing,
// fails or writes anything else.
RgbPicture ReadPpmFrom(const std::string& program, const std::vector<std::string>& args);

}  // namespace retroview::testing
