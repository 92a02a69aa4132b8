/*
 * Turns rows into a whole picture and back: the collector appends each row's bytes to its picture,
 * and ReplayRows walks such bytes in steps of one row.
 */
#include "picture/rows.h"

#include "format/rgb_header.h"

namespace retroview {

PictureCollector::PictureCollector(PictureSize size) { ReservePicture(picture, size.width_px, size.height_px); }

void PictureCollector::Row(const uint8_t* rgb) {
  picture.rgb.insert(picture.rgb.end(), rgb, rgb + RgbPixelBytes(picture.width_px, 1));
}

void ReplayRows(const Picture& picture, RowSink& sink) {
  const size_t row_bytes = RgbPixelBytes(picture.width_px, 1);
  for (int y = 0; y < picture.height_px; ++y) sink.Row(picture.rgb.data() + row_bytes * size_t(y));
}

}  // namespace retroview
