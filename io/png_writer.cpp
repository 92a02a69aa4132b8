#include "io/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace retroview {

struct PngWriting::Libpng {
  png_structp png = nullptr;
  png_infop info = nullptr;
};

namespace {

void OnPngError(png_structp png, png_const_charp message) {
  auto* writing = static_cast<PngWriting*>(png_get_error_ptr(png));
  if (writing->message[0] == '\0') std::snprintf(writing->message, sizeof writing->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings do not stop a picture from being written.
void OnPngWarning(png_structp, png_const_charp) {}

void WriteToSink(png_structp png, png_bytep data, size_t size) {
  auto* writing = static_cast<PngWriting*>(png_get_io_ptr(png));
  bool taken = false;
  try {
    taken = writing->sink(data, size);
  } catch (...) {
    // The sink must not throw through libpng's frames; a throw is a refusal.
  }
  // Raised outside the try block: nothing may be left to unwind when
  // libpng's longjmp leaves this frame.
  if (!taken) {
    writing->sink_failed = true;
    png_error(png, "the bytes could not be written");
  }
}

void FlushNothing(png_structp) {}

// The frames below call libpng under setjmp and hold no object with a
// destructor, since libpng's longjmp would jump over it.
bool WriteHeader(png_structp png, png_infop info, const PngLayout* layout, const png_color* palette) {
  if (setjmp(png_jmpbuf(png))) return false;
  const bool indexed = layout->colors == PngLayout::Colors::palette;
  png_set_IHDR(png, info, layout->width_px, layout->height_px, layout->bit_depth,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, palette, static_cast<int>(layout->palette.size()));
  if (layout->pixel_aspect)
    png_set_pHYs(png, info, layout->pixel_aspect->x, layout->pixel_aspect->y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  return true;
}

bool WriteOneRow(png_structp png, const uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  // libpng only reads the row, but its interface is not const.
  png_write_row(png, const_cast<png_bytep>(row));
  return true;
}

bool WriteEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

bool Failed(const PngWriting& writing) { return writing.sink_failed || writing.message[0] != '\0'; }

}  // namespace

PngWriting::~PngWriting() {
  if (libpng == nullptr) return;
  if (libpng->png != nullptr) png_destroy_write_struct(&libpng->png, libpng->info != nullptr ? &libpng->info : nullptr);
  delete libpng;
}

bool StartPng(PngWriting& writing, const PngLayout& layout) {
  if (writing.libpng == nullptr) writing.libpng = new PngWriting::Libpng;
  PngWriting::Libpng& libpng = *writing.libpng;
  libpng.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, OnPngError, OnPngWarning);
  if (libpng.png != nullptr) libpng.info = png_create_info_struct(libpng.png);
  if (libpng.png == nullptr || libpng.info == nullptr) {
    std::snprintf(writing.message, sizeof writing.message, "not enough memory to write a PNG");
    return false;
  }
  png_set_write_fn(libpng.png, &writing, WriteToSink, FlushNothing);
  std::vector<png_color> palette;
  for (const auto& [red, green, blue] : layout.palette) palette.push_back({red, green, blue});
  return WriteHeader(libpng.png, libpng.info, &layout, palette.data()) && !Failed(writing);
}

bool WritePngRow(PngWriting& writing, const uint8_t* row) {
  return !Failed(writing) && WriteOneRow(writing.libpng->png, row) && !Failed(writing);
}

bool FinishPng(PngWriting& writing) {
  return !Failed(writing) && WriteEnd(writing.libpng->png, writing.libpng->info) && !Failed(writing);
}

}  // namespace retroview
