#include "crt/crt_glass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "crt/crt_bands.h"
#include "render/palette/color_space.h"

namespace retroview {
namespace {

// How far the edges bow in (a share of the half-width at the corners) and
// how round the corners are (a share of the picture's height).
constexpr double kBow = 0.035;
constexpr double kCornerRadius = 0.05;

uint8_t EncodeByte(float light) { return SrgbByteOfLinear(double(light)); }

}  // namespace

void CurveGlass(uint32_t* rgb, int width, int height, int threads) {
  const std::vector<uint32_t> flat(rgb, rgb + size_t(width) * size_t(height));
  const std::array<float, 256>& linear = LinearOfByte();
  ForBands(height, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < width; ++x) {
        // From the centre, -1 .. 1 each way; the glass bulges, so a point
        // lies further out on the flat picture the further it is from the
        // axes, and the picture's edges bow.
        const double nx = (x + 0.5) / width * 2 - 1, ny = (y + 0.5) / height * 2 - 1;
        const double sx = nx * (1 + kBow * ny * ny) / (1 + kBow), sy = ny * (1 + kBow * nx * nx) / (1 + kBow);
        const double fx = (sx + 1) / 2 * width - 0.5, fy = (sy + 1) / 2 * height - 0.5;
        // The rounded corner: the distance outside the corner's circle, in pixels.
        const double r = kCornerRadius * height;
        const double cx = std::max(std::abs(fx + 0.5 - width / 2.0) - (width / 2.0 - r), 0.0);
        const double cy = std::max(std::abs(fy + 0.5 - height / 2.0) - (height / 2.0 - r), 0.0);
        const double inside = std::clamp(r - std::hypot(cx, cy) + 0.5, 0.0, 1.0);
        uint32_t& out = rgb[size_t(y) * size_t(width) + size_t(x)];
        if (inside <= 0 || fx < -0.5 || fy < -0.5 || fx > width - 0.5 || fy > height - 0.5) {
          out = 0;
          continue;
        }
        const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, width - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, height - 1);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const double tx = std::clamp(fx - x0, 0.0, 1.0), ty = std::clamp(fy - y0, 0.0, 1.0);
        uint32_t pixel = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
          const auto at = [&](int px, int py) {
            return double(linear[(flat[size_t(py) * size_t(width) + size_t(px)] >> shift) & 0xFF]);
          };
          const double top = at(x0, y0) + tx * (at(x1, y0) - at(x0, y0));
          const double bottom = at(x0, y1) + tx * (at(x1, y1) - at(x0, y1));
          pixel = pixel << 8 | EncodeByte(float((top + ty * (bottom - top)) * inside));
        }
        out = pixel;
      }
  });
}

}  // namespace retroview
