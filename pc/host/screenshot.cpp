/*
 * Turns the adapter's screen into a palette PNG, either in memory or in a file. Both entry points
 * build the same layout, then start the PNG, pack and send the rows from the top and finish it
 * through WriteScreen; they differ in the sink that takes the bytes. The output file must be open
 * before the PNG starts and is committed after the PNG is finished, so an early failure returns
 * without a commit.
 */
#include "pc/host/screenshot.h"

#include "pc/host/output_file.h"
#include "pc/host/png_writer.h"

#include <cstring>
#include <vector>

namespace retroview {
namespace {

int BitDepthFor(int num_colors) { return num_colors <= 2 ? 1 : num_colors <= 16 ? 4 : 8; }

// Packs one row of colour numbers into PNG samples of `bit_depth` bits,
// leftmost pixel in the high bits.
void PackRow(const uint8_t* colors, int width_px, int bit_depth, uint8_t* out) {
  // At 4 bits two pixels share a byte: a row of 5 needs (5 + 1) / 2 = 3 bytes, with pixel 0
  // shifted by 4 and pixel 1 by 0.
  const int per_byte = 8 / bit_depth;
  const size_t out_len = (static_cast<size_t>(width_px) + per_byte - 1) / per_byte;
  // Pixels are OR-ed in below, so bits left from the row before would show through; the unused end
  // of the last byte stays zero.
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

PngLayout ScreenLayout(const VideoAdapter& adapter) {
  PngLayout layout;
  layout.width_px = static_cast<uint32_t>(adapter.width_px);
  layout.height_px = static_cast<uint32_t>(adapter.height_px);
  layout.bit_depth = BitDepthFor(adapter.num_colors);
  layout.color_type = PNG_COLOR_TYPE_PALETTE;
  for (int i = 0; i < adapter.num_colors; ++i) {
    const uint32_t rgb = adapter.screen_colors[i];
    // The casts keep the low byte of each shift: 0xAA5500 becomes 170, 85, 0.
    layout.palette.push_back({static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
  }
  layout.pixel_aspect = ScreenPixelAspect(adapter.width_px, adapter.height_px);
  return layout;
}

}  // namespace

bool EncodeScreenPng(const VideoAdapter& adapter, std::vector<uint8_t>& bytes, std::string& error) {
  const PngLayout layout = ScreenLayout(adapter);
  bytes.clear();
  PngWriting writing([&bytes](const uint8_t* data, size_t size) {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  });
  if (StartPng(writing, layout) && WriteScreen(writing, adapter, layout.bit_depth)) return true;
  error = writing.message;
  return false;
}

bool WriteScreenshot(const VideoAdapter& adapter, const std::string& path, int interrupt_fd, std::string& error) {
  const PngLayout layout = ScreenLayout(adapter);

  // Declared before the writer, whose sink refers to it, so that it is destroyed after the writer.
  OutputFile file;
  OutputRules rules;
  rules.interrupt_fd = interrupt_fd;
  PngWriting writing([&file](const uint8_t* data, size_t size) { return WriteOutputFile(file, data, size); });
  if (!OpenOutputFile(path, rules, file)) {
    error = file.failure.cause;
    return false;
  }
  if (!StartPng(writing, layout) || !WriteScreen(writing, adapter, layout.bit_depth)) {
    // A failed write is the file's to explain; anything else is libpng's.
    error = writing.sink_failed ? file.failure.cause : writing.message;
    return false;
  }
  if (!CommitOutputFile(file)) {
    error = file.failure.cause;
    return false;
  }
  return true;
}

}  // namespace retroview
