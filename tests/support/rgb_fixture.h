#pragma once
// Small RGB files made by the tests, and a scratch directory per test.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace retroview::testing {

using PixelRule = std::function<std::array<uint8_t, 3>(int x, int y)>;

// The file's header holds `stored_width` and `stored_height` as given (so
// negative and wrapped values can be written); `rows_written` rows of
// `pixels_per_row` pixels follow (defaults: the stored values when positive).
std::string RgbFileBytes(int16_t stored_width, int16_t stored_height, const PixelRule& pixel, int rows_written = -1,
                         int pixels_per_row = -1);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// A fresh directory under the build tree's scratch area, named after the
// running test; removed and made anew on each call.
std::string ScratchDir();

// A one-colour rule.
PixelRule Solid(uint8_t red, uint8_t green, uint8_t blue);

// Every channel runs through many values in gradients that wrap, so each
// pixel tests a rule with other numbers and every grid level and dither step
// occurs.
std::array<uint8_t, 3> Varied(int x, int y);

}  // namespace retroview::testing
