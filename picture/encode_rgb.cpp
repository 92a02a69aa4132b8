#include "format/rgb_header.h"
#include "picture/encode.h"

namespace retroview {

void EncodeRgb(const Picture& picture, const ByteSink& sink) {
  const auto header = EncodeRgbHeader(
      {static_cast<int16_t>(picture.width_px), static_cast<int16_t>(picture.height_px)});
  sink(header.data(), header.size());
  sink(picture.rgb.data(), picture.rgb.size());
}

}  // namespace retroview
