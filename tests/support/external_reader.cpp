/*
 * Finds an image decoder on PATH, runs it and parses the binary PPM it prints. ReadPpmFrom takes
 * the exit status first, then the P6 mark, three header numbers and the exact length of the
 * samples, and throws at the first that does not fit. One offset moves through the output, handed
 * by reference to NextNumber, so the numbers must be read in file order: width, height, largest
 * sample.
 */
#include "support/external_reader.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/run_program.h"

namespace retroview::testing {
namespace {

// The next header number of a PPM, past white space and comments.
int NextNumber(const std::string& data, size_t& at) {
  // A comment is skipped up to its newline, which the next round takes as white space.
  while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
    if (data[at] == '#')
      while (at < data.size() && data[at] != '\n') ++at;
    else
      ++at;
  }
  const size_t start = at;
  while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) ++at;
  if (at == start) throw std::runtime_error("not a PPM header");
  return std::stoi(data.substr(start, at - start));
}

}  // namespace

std::string FindProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry stands for the current directory.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

RgbPicture ReadPpmFrom(const std::string& program, const std::vector<std::string>& args) {
  const std::string path = FindProgram(program);
  if (path.empty()) throw std::runtime_error(program + " is not installed");
  const RunResult run = RunProgram(path, args, {});
  if (run.exit_status != 0) throw std::runtime_error(program + " failed: " + run.err);
  const std::string& data = run.out;
  if (data.rfind("P6", 0) != 0) throw std::runtime_error(program + " wrote no binary PPM");
  size_t at = 2;
  RgbPicture picture;
  picture.width = NextNumber(data, at);
  picture.height = NextNumber(data, at);
  const int max_value = NextNumber(data, at);
  if (max_value < 1 || max_value > 65535) throw std::runtime_error(program + " wrote a PPM of no sample range");
  // NextNumber stops right behind the last digit. Just one byte is skipped, since a first sample
  // of 10 or 32 would itself pass for white space.
  ++at;  // the one white space byte before the samples
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  const size_t sample_bytes = max_value < 256 ? 1 : 2;
  if (data.size() - at != 3 * count * sample_bytes)
    throw std::runtime_error(program + " wrote a PPM of the wrong size");
  // Samples of another range to the nearest 8-bit value: round(v * 255 / max).
  const auto sample = [&](size_t i) -> uint8_t {
    // Two-byte samples have the high byte first: 1, 2 is 258.
    const uint32_t value = sample_bytes == 1 ? uint32_t(static_cast<uint8_t>(data[at + i]))
                                             : uint32_t(static_cast<uint8_t>(data[at + 2 * i])) << 8 |
                                                   static_cast<uint8_t>(data[at + 2 * i + 1]);
    if (max_value == 255) return static_cast<uint8_t>(value);
    const uint32_t max = uint32_t(max_value);
    // Adding half the divisor rounds to nearest: 50 of 100 gives (25500 + 100) / 200 = 128.
    return static_cast<uint8_t>((value * 255 * 2 + max) / (2 * max));
  };
  for (size_t i = 0; i < count; ++i) picture.pixels.push_back({sample(3 * i), sample(3 * i + 1), sample(3 * i + 2)});
  return picture;
}

}  // namespace retroview::testing
