// PNG output through libpng: 8-bit RGB, rows as they are. As when reading,
// libpng leaves the frames that call it by longjmp on errors, so those frames
// hold no object with a destructor, and a failed write is carried out as text.

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <exception>

#include "tools/rgbconv/encode.h"

namespace rgbconv {
namespace {

struct PngSink {
  PendingOutput* output = nullptr;
  char error[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  if (sink->error[0] == '\0') std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToOutput(png_structp png, png_bytep data, size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    WriteOutput(*sink->output, data, size);
  } catch (const ConvertError& error) {
    std::snprintf(sink->error, sizeof sink->error, "%s", error.what());
    failed = true;
  }
  // Raised outside the try block: the exception object must be gone before
  // libpng's longjmp leaves this frame.
  if (failed) png_error(png, sink->error);
}

void FlushOutput(png_structp) {}

bool WritePng(png_structp png, png_infop info, const Picture* picture) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(picture->width_px), png_uint_32(picture->height_px), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row_bytes = size_t(picture->width_px) * 3;
  for (int y = 0; y < picture->height_px; ++y) {
    // libpng only reads the row, but its interface is not const.
    png_write_row(png, const_cast<png_bytep>(picture->rgb.data() + size_t(y) * row_bytes));
  }
  png_write_end(png, info);
  return true;
}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

void EncodePng(const Picture& picture, PendingOutput& output) {
  if (picture.width_px == 0 || picture.height_px == 0) {
    throw ConvertError("cannot write a picture of " + std::to_string(picture.width_px) + "x" +
                       std::to_string(picture.height_px) + " pixels as PNG, which needs at least 1x1");
  }
  PngSink sink;
  sink.output = &output;
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  if (writer.png) writer.info = png_create_info_struct(writer.png);
  if (!writer.png || !writer.info) throw ConvertError("not enough memory to write a PNG");
  png_set_write_fn(writer.png, &sink, WriteToOutput, FlushOutput);
  if (!WritePng(writer.png, writer.info, &picture)) throw ConvertError(sink.error);
}

}  // namespace rgbconv
