#pragma once
// The colours a picture's file says its values mean, where it says: an
// embedded ICC profile (a phone's Display P3, a camera's Adobe RGB), or a
// PNG's gamma and primaries; and the rows made sRGB from them before the fit,
// which takes every value as sRGB. A file that says nothing, or says sRGB,
// is left as it is.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "picture/rows.h"

namespace retroview {

struct ColorDescription {
  std::vector<uint8_t> icc;     // an embedded ICC profile, as stored
  std::optional<double> gamma;  // a PNG's gAMA: the stored value is light to this power (0.45455 for 1/2.2)
  // A PNG's cHRM: the white point's x and y, then red's, green's and blue's.
  std::optional<std::array<double, 8>> primaries;
  bool srgb = false;  // a PNG's sRGB chunk, which says sRGB over everything else

  bool SaysNothing() const { return icc.empty() && !gamma && !primaries && !srgb; }
};

// A stage that makes each row sRGB as the description says and hands it on
// to `next`, for rows `width_px` wide; nothing where the rows are sRGB as
// they are (the description says nothing, says sRGB, or gives a profile
// that cannot be read or is not of RGB colours, which is then taken as
// sRGB, as it was before profiles were read).
std::unique_ptr<RowSink> ToSrgb(const ColorDescription& description, int width_px, RowSink& next);

// Colours given as 0xRRGGBB made sRGB as the description says (as they
// are where ToSrgb would change nothing).
std::vector<uint32_t> ColorNumbersToSrgb(const ColorDescription& description, std::vector<uint32_t> colors);

}  // namespace retroview
