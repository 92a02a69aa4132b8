// PNG output: 8-bit RGB, rows as they are.

#include <exception>

#include "pc/host/png_writer.h"
#include "picture/encode.h"

namespace retroview {

void EncodePng(const Picture& picture, const ByteSink& sink) {
  if (picture.width_px == 0 || picture.height_px == 0) {
    throw PictureError("cannot write a picture of " + SizeText(picture.width_px, picture.height_px) +
                       " pixels as PNG, which needs at least 1x1");
  }
  // A failed write is carried past libpng and thrown again here.
  std::exception_ptr write_failure;
  PngWriting writing([&sink, &write_failure](const uint8_t* data, size_t size) {
    try {
      sink(data, size);
      return true;
    } catch (...) {
      write_failure = std::current_exception();
      return false;
    }
  });
  PngLayout layout;
  layout.width_px = static_cast<uint32_t>(picture.width_px);
  layout.height_px = static_cast<uint32_t>(picture.height_px);
  bool written = StartPng(writing, layout);
  const size_t row_bytes = size_t(picture.width_px) * 3;
  for (int y = 0; written && y < picture.height_px; ++y)
    written = WritePngRow(writing, picture.rgb.data() + size_t(y) * row_bytes);
  written = written && FinishPng(writing);
  if (write_failure) std::rethrow_exception(write_failure);
  if (!written) throw PictureError(writing.message);
}

}  // namespace retroview
