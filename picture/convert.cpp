#include "picture/convert.h"

#include <cstring>

#include "format/rgb_header.h"
#include "picture/fit.h"
#include "picture/resample.h"

namespace retroview {

Picture ConvertPicture(Picture picture, const Conversion& conversion) {
  std::optional<PictureSize> size = conversion.exact_size;
  if (conversion.fit_screen) size = FitToScreen(picture.width_px, picture.height_px, *conversion.fit_screen);
  if (size && (size->width_px != picture.width_px || size->height_px != picture.height_px)) {
    if (picture.width_px == 0 || picture.height_px == 0) {
      throw PictureError("has no pixels to scale (" + SizeText(picture.width_px, picture.height_px) + ")");
    }
    picture = ResizePicture(picture, size->width_px, size->height_px);
  }
  if (conversion.pad && conversion.fit_screen) picture = PadToScreen(picture, *conversion.fit_screen);
  return picture;
}

Picture PadToScreen(const Picture& picture, const ScreenFacts& screen) {
  Picture padded;
  padded.width_px = screen.width_px;
  padded.height_px = screen.height_px;
  padded.rgb.assign(RgbPixelBytes(screen.width_px, screen.height_px), 0);
  const int left = (screen.width_px - picture.width_px) / 2;
  const int top = (screen.height_px - picture.height_px) / 2;
  const size_t row_bytes = RgbPixelBytes(picture.width_px, 1);
  for (int y = 0; y < picture.height_px; ++y) {
    std::memcpy(padded.rgb.data() + RgbPixelBytes(screen.width_px, top + y) + RgbPixelBytes(left, 1),
                picture.rgb.data() + row_bytes * size_t(y), row_bytes);
  }
  return padded;
}

}  // namespace retroview
