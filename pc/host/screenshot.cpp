#include "pc/host/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

namespace retroview {
namespace {

int BitDepthFor(int num_colors) { return num_colors <= 2 ? 1 : num_colors <= 16 ? 4 : 8; }

// Packs one row of colour numbers into PNG samples of `bit_depth` bits,
// leftmost pixel in the high bits.
void PackRow(const uint8_t* colors, int width_px, int bit_depth, uint8_t* out) {
  const int per_byte = 8 / bit_depth;
  const size_t out_len = (static_cast<size_t>(width_px) + per_byte - 1) / per_byte;
  std::memset(out, 0, out_len);
  for (int x = 0; x < width_px; ++x) {
    const int shift = 8 - bit_depth * (x % per_byte + 1);
    out[x / per_byte] = static_cast<uint8_t>(out[x / per_byte] | (colors[x] << shift));
  }
}

struct PngFailure {
  char message[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors: png_longjmp jumps over them.
bool EncodePng(FILE* out, const VideoAdapter& adapter, const png_color* palette, int num_colors,
               const PixelAspect& aspect, png_bytep row, PngFailure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const int bit_depth = BitDepthFor(num_colors);
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(adapter.width_px), static_cast<png_uint_32>(adapter.height_px),
               bit_depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, num_colors);
  png_set_pHYs(png, info, aspect.x, aspect.y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < adapter.height_px; ++y) {
    PackRow(&adapter.memory[static_cast<size_t>(y) * static_cast<size_t>(adapter.width_px)], adapter.width_px,
            bit_depth, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteScreenshot(const VideoAdapter& adapter, const std::string& path, std::string& error) {
  const int num_colors = adapter.num_colors;
  std::vector<png_color> palette(static_cast<size_t>(num_colors));
  for (int i = 0; i < num_colors; ++i) {
    const uint32_t rgb = adapter.screen_colors[i];
    palette[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
  }
  std::vector<png_byte> row(static_cast<size_t>(adapter.width_px));

  // The temporary file sits beside the target so that the rename is atomic.
  const std::string temp_path = path + ".tmp-" + std::to_string(getpid());
  const int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  FILE* out = fdopen(fd, "wb");
  if (out == nullptr) {
    error = std::strerror(errno);
    close(fd);
    unlink(temp_path.c_str());
    return false;
  }
  PngFailure failure;
  const bool encoded = EncodePng(out, adapter, palette.data(), num_colors,
                                 ScreenPixelAspect(adapter.width_px, adapter.height_px), row.data(), failure);
  const bool flushed = std::fflush(out) == 0;
  const int flush_errno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!encoded || !flushed || !closed) {
    error = !encoded ? failure.message : std::strerror(flush_errno);
    unlink(temp_path.c_str());
    return false;
  }
  if (rename(temp_path.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    unlink(temp_path.c_str());
    return false;
  }
  return true;
}

}  // namespace retroview
