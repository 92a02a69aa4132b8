/*
 * Builds RGB files in memory from a rule that gives each pixel's colour, and handles the files and
 * directories tests keep them in. The bytes are a four-byte header, width then height, followed by
 * three bytes per pixel, row by row. Header and pixel counts are set apart from each other, so a
 * file can be cut short or disagree with its header.
 */
#include "support/rgb_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace retroview::testing {

std::string RgbFileBytes(int16_t stored_width, int16_t stored_height, const PixelRule& pixel, int rows_written,
                         int pixels_per_row) {
  if (rows_written < 0) rows_written = stored_height > 0 ? stored_height : 0;
  if (pixels_per_row < 0) pixels_per_row = stored_width > 0 ? stored_width : 0;
  std::string bytes;
  bytes.reserve(4 + 3 * static_cast<size_t>(rows_written) * static_cast<size_t>(pixels_per_row));
  // Going through uint16_t makes the shift well defined for negative sizes: -2 becomes 0xFFFE and
  // is stored as FE FF, low byte first.
  const auto w = static_cast<uint16_t>(stored_width);
  const auto h = static_cast<uint16_t>(stored_height);
  bytes.push_back(static_cast<char>(w & 0xFF));
  bytes.push_back(static_cast<char>(w >> 8));
  bytes.push_back(static_cast<char>(h & 0xFF));
  bytes.push_back(static_cast<char>(h >> 8));
  for (int y = 0; y < rows_written; ++y) {
    for (int x = 0; x < pixels_per_row; ++x) {
      const auto rgb = pixel(x, y);
      bytes.append(reinterpret_cast<const char*>(rgb.data()), 3);
    }
  }
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file and an empty one both give an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ScratchDir() {
  // There is a current test only while one runs, so this cannot be called outside a test.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests have slashes in their names, which would nest directories: "A/B.C/0"
  // becomes "A_B.C_0".
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path dir = std::filesystem::path(TEST_SCRATCH_DIR) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

PixelRule Solid(uint8_t red, uint8_t green, uint8_t blue) {
  return [=](int, int) { return std::array<uint8_t, 3>{red, green, blue}; };
}

// The casts keep the low 8 bits: (40, 0) gives 280, 217 and 621, stored as 24, 217 and 109.
std::array<uint8_t, 3> Varied(int x, int y) {
  return {static_cast<uint8_t>(x * 7 + y * 3), static_cast<uint8_t>(x * 5 + y * 11 + 17),
          static_cast<uint8_t>(x * 13 + y * 2 + 101)};
}

}  // namespace retroview::testing
