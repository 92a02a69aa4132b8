// PNG input through libpng, row by row as the file comes in (an interlaced
// picture, whose later passes fill in rows already read, whole). libpng
// reports errors by longjmp, so the frames that call it hold no object with
// a destructor; everything that owns memory lives in the decoder, which only
// ever sees plain results.

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/sample_math.h"

namespace retroview {
namespace {

struct PngSession {
  PictureStream* stream = nullptr;
  char error[256] = {};
};

struct PngLayout {
  png_uint_32 width_px = 0;
  png_uint_32 height_px = 0;
  int channels = 0;   // 3 (RGB) or 4 (RGBA) after the transforms below
  int bit_depth = 0;  // 8 or 16 after the transforms below
  size_t row_bytes = 0;
  bool interlaced = false;
  // pHYs: pixels a unit across and down; 0 where the file does not say.
  png_uint_32 across = 0, down = 0;
  std::vector<uint32_t> color_numbers;  // PLTE of a palette picture
  ColorDescription color;               // sRGB, iCCP, gAMA, cHRM
};

// What the chunks say the colours mean: sRGB over a profile, a profile
// over gamma and primaries, as the PNG standard ranks them.
ColorDescription ColorsOfChunks(png_structp png, png_infop info) {
  ColorDescription color;
  int intent = 0;
  if (png_get_sRGB(png, info, &intent)) {
    color.srgb = true;
    return color;
  }
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile != nullptr && length > 0) {
    color.icc.assign(profile, profile + length);
    return color;
  }
  double gamma = 0;
  if (png_get_gAMA(png, info, &gamma) && gamma > 0) color.gamma = gamma;
  std::array<double, 8> p{};
  if (png_get_cHRM(png, info, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7])) color.primaries = p;
  return color;
}

void ReadFromStream(png_structp png, png_bytep out, size_t count) {
  auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
  if (ReadSome(*session->stream, out, count) < count) {
    // A failed read is the stream's to tell; see PngFailure.
    png_error(png, "the file ends before the picture does (truncated)");
  }
}

void OnPngError(png_structp png, png_const_charp message) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(session->error, sizeof session->error, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (odd colour profiles, bad ancillary chunks) do not stop a picture
// from being shown, and a converter that chatters about them is a nuisance.
void OnPngWarning(png_structp, png_const_charp) {}

// Reads the header and sets up the transforms that bring every kind of PNG to
// RGB or RGBA with 8 or 16 bits a sample.
bool ReadPngLayout(png_structp png, png_infop info, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  // The header's size is checked against the RGB file's own limit by the
  // caller, which says so plainly; libpng's smaller default would only give
  // its own message.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  int unit = 0;
  if (!png_get_pHYs(png, info, &layout->across, &layout->down, &unit)) layout->across = layout->down = 0;
  layout->color = ColorsOfChunks(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &entries)) {
    for (int i = 0; i < entries; ++i)
      layout->color_numbers.push_back(uint32_t{palette[i].red} << 16 | uint32_t{palette[i].green} << 8 |
                                      palette[i].blue);
  }
  png_set_expand(png);  // palette to RGB, low-depth grey to 8 bits, tRNS to alpha
  png_set_gray_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout->width_px = png_get_image_width(png, info);
  layout->height_px = png_get_image_height(png, info);
  layout->channels = png_get_channels(png, info);
  layout->bit_depth = png_get_bit_depth(png, info);
  layout->row_bytes = png_get_rowbytes(png, info);
  layout->interlaced = passes > 1;
  return true;
}

// Turns one decoded row into RGB bytes.
void ConvertRow(const PngLayout& layout, const png_byte* row, uint8_t* rgb) noexcept {
  const bool wide = layout.bit_depth == 16;
  const bool has_alpha = layout.channels == 4;
  const uint32_t max_value = wide ? 65535 : 255;
  const size_t sample_bytes = wide ? 2 : 1;
  for (png_uint_32 x = 0; x < layout.width_px; ++x) {
    uint32_t sample[4] = {0, 0, 0, 0};
    for (int c = 0; c < layout.channels; ++c) {
      const png_byte* at = row + (size_t(x) * size_t(layout.channels) + size_t(c)) * sample_bytes;
      sample[c] = wide ? (uint32_t(at[0]) << 8 | at[1]) : at[0];
    }
    for (int c = 0; c < 3; ++c) {
      if (has_alpha) {
        *rgb++ = CompositeOverBlack(sample[c], sample[3], max_value);
      } else {
        *rgb++ = wide ? Scale16ToByte(sample[c]) : uint8_t(sample[c]);
      }
    }
  }
}

bool ReadOneRow(png_structp png, png_byte* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// An interlaced picture needs all of its rows at once: later passes fill in
// pixels of rows already read.
bool ReadWholeImage(png_structp png, png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// What stopped libpng: the stream's own trouble (a signal, a failed read)
// if it had any, otherwise libpng's reason.
[[noreturn]] void ThrowPngFailure(const PngSession& session) {
  ThrowIfTroubled(*session.stream);
  throw PictureError(std::string("not a readable PNG: ") + session.error);
}

struct PngDecoder : PictureDecoder {
  void ReadRows(RowSink& sink) override {
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    // Left uninitialised on purpose: libpng writes every byte before it is
    // used, and a file whose header claims a huge interlaced picture but
    // holds little data then costs no more memory than the data it really has.
    std::unique_ptr<png_byte[]> buffer;
    std::vector<png_bytep> rows;
    try {
      if (layout.interlaced) {
        buffer.reset(new png_byte[layout.row_bytes * layout.height_px]);
        rows.resize(layout.height_px);
        for (png_uint_32 y = 0; y < layout.height_px; ++y) rows[y] = buffer.get() + size_t(y) * layout.row_bytes;
      } else {
        buffer.reset(new png_byte[layout.row_bytes]);
      }
    } catch (const std::bad_alloc&) {
      throw PictureError("not enough memory to decode this PNG");
    }
    if (layout.interlaced && !ReadWholeImage(reader.png, rows.data())) ThrowPngFailure(session);
    for (png_uint_32 y = 0; y < layout.height_px; ++y) {
      png_byte* row = layout.interlaced ? rows[y] : buffer.get();
      if (!layout.interlaced && !ReadOneRow(reader.png, row)) ThrowPngFailure(session);
      ConvertRow(layout, row, rgb.data());
      sink.Row(rgb.data());
    }
  }

  PngSession session;
  PngReader reader;
  PngLayout layout;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenPng(PictureStream& stream) {
  auto decoder = std::make_unique<PngDecoder>();
  decoder->session.stream = &stream;
  PngReader& reader = decoder->reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder->session, OnPngError, OnPngWarning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (!reader.png || !reader.info) throw PictureError("not enough memory to read a PNG");
  png_set_read_fn(reader.png, &decoder->session, ReadFromStream);

  if (!ReadPngLayout(reader.png, reader.info, &decoder->layout)) ThrowPngFailure(decoder->session);
  CheckSideLimits(decoder->layout.width_px, decoder->layout.height_px, "the picture");
  decoder->size = {int(decoder->layout.width_px), int(decoder->layout.height_px)};
  decoder->pixel_shape = PixelShapeOfDensity(decoder->layout.across, decoder->layout.down);
  decoder->color_numbers = decoder->layout.color_numbers;
  decoder->color = decoder->layout.color;
  return decoder;
}

}  // namespace retroview
