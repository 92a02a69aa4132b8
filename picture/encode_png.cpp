// PNG output: 8-bit RGB, rows as they are.

#include "io/png_writer.h"
#include "picture/encode.h"

namespace retroview {

PngEncoder::PngEncoder(ByteSink sink) : sink_(std::move(sink)) {}
PngEncoder::~PngEncoder() = default;

void PngEncoder::Start(PictureSize size) {
  if (size.width_px == 0 || size.height_px == 0) {
    throw PictureError("cannot write a picture of " + SizeText(size.width_px, size.height_px) +
                       " pixels as PNG, which needs at least 1x1");
  }
  // A C++ exception must not unwind through libpng's C code. The lambda keeps it and reports false
  // instead, and ThrowIfFailed raises it again once libpng has returned.
  writing_ = std::make_unique<PngWriting>([this](const uint8_t* data, size_t bytes) {
    try {
      sink_(data, bytes);
      return true;
    } catch (...) {
      write_failure_ = std::current_exception();
      return false;
    }
  });
  PngLayout layout;
  layout.width_px = static_cast<uint32_t>(size.width_px);
  layout.height_px = static_cast<uint32_t>(size.height_px);
  ThrowIfFailed(StartPng(*writing_, layout));
}

// Start must have run, as there is no writer before it.
void PngEncoder::Row(const uint8_t* rgb) { ThrowIfFailed(WritePngRow(*writing_, rgb)); }

void PngEncoder::Finish() { ThrowIfFailed(FinishPng(*writing_)); }

void PngEncoder::ThrowIfFailed(bool written) {
  // Comes first because a failed sink also makes the write report false, and libpng's message
  // would then hide the real cause.
  if (write_failure_) std::rethrow_exception(write_failure_);
  if (!written) throw PictureError(writing_->message);
}

}  // namespace retroview
