#include "pc/host/screenshot.h"

#include "pc/host/png_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// Packs and writes every row of the screen.
bool WriteScreen(PngWriting& writing, const VideoAdapter& adapter, int bit_depth) {
  std::vector<uint8_t> row(static_cast<size_t>(adapter.width_px));
  for (int y = 0; y < adapter.height_px; ++y) {
    PackRow(&adapter.memory[static_cast<size_t>(y) * static_cast<size_t>(adapter.width_px)], adapter.width_px,
            bit_depth, row.data());
    if (!WritePngRow(writing, row.data())) return false;
  }
  return FinishPng(writing);
}

}  // namespace

bool WriteScreenshot(const VideoAdapter& adapter, const std::string& path, std::string& error) {
  PngLayout layout;
  layout.width_px = static_cast<uint32_t>(adapter.width_px);
  layout.height_px = static_cast<uint32_t>(adapter.height_px);
  layout.bit_depth = BitDepthFor(adapter.num_colors);
  layout.color_type = PNG_COLOR_TYPE_PALETTE;
  for (int i = 0; i < adapter.num_colors; ++i) {
    const uint32_t rgb = adapter.screen_colors[i];
    layout.palette.push_back({static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
  }
  layout.pixel_aspect = ScreenPixelAspect(adapter.width_px, adapter.height_px);

  // The temporary file sits beside the target so that the rename is atomic.
  const std::string temp_path = path + ".tmp-" + std::to_string(getpid());
  const int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int write_errno = 0;
  PngWriting writing([fd, &write_errno](const uint8_t* data, size_t size) {
    while (size > 0) {
      const ssize_t n = write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        write_errno = errno;
        return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  });
  const bool written = StartPng(writing, layout) && WriteScreen(writing, adapter, layout.bit_depth);
  const bool closed = close(fd) == 0;
  const int close_errno = errno;
  if (!written || !closed) {
    error = !written ? (writing.sink_failed ? std::strerror(write_errno) : writing.message) : std::strerror(close_errno);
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
