#include "picture/fit.h"

#include <algorithm>

namespace retroview {
namespace {

// round(numerator / denominator) for positive numbers.
long long RoundedQuotient(long long numerator, long long denominator) {
  return (2 * numerator + denominator) / (2 * denominator);
}

// A very long, thin picture covers a screen only at a side no RGB file
// holds; the part that spills over is cropped anyway, so the side is held
// within what an RGB file can have (the middle then comes out a little
// squeezed, for pictures over 50 times as long as they are wide).
constexpr long long kMaxCoverSidePx = 32767;

}  // namespace

std::vector<std::string> ScreenNamesAndSizes() {
  std::vector<std::string> items;
  for (const ScreenFacts& screen : kScreens)
    items.push_back(std::string(screen.name) + " (" + SizeText(screen.width_px, screen.height_px) + ")");
  return items;
}

std::string ScreenList() {
  std::string list;
  for (const std::string& item : ScreenNamesAndSizes()) list += (list.empty() ? "" : ", ") + item;
  return list;
}

// Every screen fills a 4:3 tube, so one of its pixels is (4 / W) wide and
// (3 / H) tall in tube units, and a picture of w x h screen pixels appears
// with the shape (4w / W) : (3h / H). Keeping the source's shape w0 : h0 means
// w / h = (w0 / h0) * (3W / 4H). A source at least as wide as 4:3
// (3 * w0 >= 4 * h0) takes the whole width, any other the whole height; all
// in integers, so that a 4:3 picture fills every screen exactly.
PictureSize FitToScreen(long long width_px, long long height_px, const ScreenFacts& screen) {
  const long long w0 = width_px;
  const long long h0 = height_px;
  PictureSize size{screen.width_px, screen.height_px};
  // A picture of no pixels has no shape to keep (and 0x0 would divide by
  // zero); the caller refuses to scale it.
  if (w0 == 0 || h0 == 0) return size;
  if (3 * w0 >= 4 * h0) {
    size.height_px = int(RoundedQuotient(4LL * screen.height_px * h0, 3 * w0));
  } else {
    size.width_px = int(RoundedQuotient(3LL * screen.width_px * w0, 4 * h0));
  }
  size.width_px = std::max(size.width_px, 1);
  size.height_px = std::max(size.height_px, 1);
  return size;
}

// As FitToScreen, but the other side is kept to the screen: a picture wider
// than 4:3 takes the whole height and spills over the width.
PictureSize CoverScreen(long long width_px, long long height_px, const ScreenFacts& screen) {
  const long long w0 = width_px;
  const long long h0 = height_px;
  PictureSize size{screen.width_px, screen.height_px};
  if (w0 == 0 || h0 == 0) return size;
  if (3 * w0 >= 4 * h0) {
    size.width_px = int(std::min<long long>(RoundedQuotient(3LL * screen.width_px * w0, 4 * h0), kMaxCoverSidePx));
  } else {
    size.height_px = int(std::min<long long>(RoundedQuotient(4LL * screen.height_px * h0, 3 * w0), kMaxCoverSidePx));
  }
  size.width_px = std::max(size.width_px, screen.width_px);
  size.height_px = std::max(size.height_px, screen.height_px);
  return size;
}

}  // namespace retroview
