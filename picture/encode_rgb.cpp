/*
 * Start sends the header and sets the row length that Row relies on, so it must be called before
 * any row.
 */
#include "format/rgb_header.h"
#include "picture/encode.h"

namespace retroview {

void RgbEncoder::Start(PictureSize size) {
  const auto header = EncodeRgbHeader({static_cast<int16_t>(size.width_px), static_cast<int16_t>(size.height_px)});
  sink_(header.data(), header.size());
  row_bytes_ = RgbPixelBytes(size.width_px, 1);
}

void RgbEncoder::Row(const uint8_t* rgb) { sink_(rgb, row_bytes_); }

}  // namespace retroview
