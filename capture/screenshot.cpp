/*
 * Writes a graphics screen as a palette PNG, into memory or into a file. Both ways ask
 * WhyNoScreenshot first and then share WriteScreen; they differ in the sink handed to PngWriting
 * and in reporting failure, by exception or by a returned Failure. WriteScreen starts the PNG with
 * its layout, packs and writes the rows from the top down, and finishes it. The layout and the row
 * loop both take their block from ScreenshotBlock with the same arguments, so the size announced
 * matches the rows written.
 */
#include "capture/screenshot.h"

#include "io/output_file.h"
#include "io/png_writer.h"

#include <cstring>
#include <optional>
#include <stdexcept>

namespace retroview {
namespace {

// The smallest palette depth PNG allows that holds every colour number: 16 colours fit in 4 bits,
// 17 need 8.
int BitDepthFor(int num_colors) { return num_colors <= 2 ? 1 : num_colors <= 4 ? 2 : num_colors <= 16 ? 4 : 8; }

// Packs one row of colour numbers into PNG samples of `bit_depth` bits,
// leftmost pixel in the high bits, every pixel repeated `repeat` times.
void PackRow(const uint8_t* colors, int width_px, int repeat, int bit_depth, uint8_t* out) {
  const int per_byte = 8 / bit_depth;
  const size_t out_width = static_cast<size_t>(width_px) * static_cast<size_t>(repeat);
  if (repeat == 1) {
    // A screen at its own size, the common case, a byte at a time.
    if (per_byte == 1) {
      std::memcpy(out, colors, out_width);
      return;
    }
    // At 4 bits the colours 3 and 10 become 0x3A. Past the row's end zeros are shifted in, so the
    // last pixels still sit in the high bits. Colour numbers are not masked: one too large for the
    // depth would spill into its neighbour.
    for (size_t at = 0; at < out_width; at += size_t(per_byte)) {
      uint32_t packed = 0;
      for (size_t k = 0; k < size_t(per_byte); ++k)
        packed = packed << bit_depth | (at + k < out_width ? colors[at + k] : 0u);
      *out++ = static_cast<uint8_t>(packed);
    }
    return;
  }
  // The pixels are ORed in below, and the caller reuses the buffer from row to row, so the old
  // bits must go first.
  std::memset(out, 0, (out_width + per_byte - 1) / per_byte);
  for (size_t x = 0; x < out_width; ++x) {
    // At 2 bits, output pixel 5 is the second in byte 1: 8 - 2 * (1 + 1) = shift 4. With a repeat
    // of 2 its colour is that of source pixel 5 / 2 = 2.
    const int shift = 8 - bit_depth * static_cast<int>(x % per_byte + 1);
    out[x / per_byte] = static_cast<uint8_t>(out[x / per_byte] | (colors[x / repeat] << shift));
  }
}

PngLayout LayoutOf(const VideoAdapter& adapter, int enlargement) {
  const BlockFactors block = ScreenshotBlock(adapter, enlargement);
  PngLayout layout;
  layout.width_px = static_cast<uint32_t>(adapter.width_px) * static_cast<uint32_t>(block.x);
  layout.height_px = static_cast<uint32_t>(adapter.height_px) * static_cast<uint32_t>(block.y);
  layout.bit_depth = BitDepthFor(adapter.num_colors);
  layout.colors = PngLayout::Colors::palette;
  for (int i = 0; i < adapter.num_colors; ++i) {
    const uint32_t rgb = adapter.screen_colors[i];
    layout.palette.push_back(
        {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)});
  }
  layout.pixel_aspect = ScreenshotPixelAspect(adapter, enlargement);
  return layout;
}

// Writes the whole PNG: each screen row packed once and written as many
// times as a block is tall.
bool WriteScreen(PngWriting& writing, const VideoAdapter& adapter, int enlargement) {
  const PngLayout layout = LayoutOf(adapter, enlargement);
  if (!StartPng(writing, layout)) return false;
  const BlockFactors block = ScreenshotBlock(adapter, enlargement);
  // One byte for each output pixel is enough at any depth; the lower depths use just the front of
  // it.
  std::vector<uint8_t> row(layout.width_px);
  for (int y = 0; y < adapter.height_px; ++y) {
    PackRow(&adapter.memory[static_cast<size_t>(y) * static_cast<size_t>(adapter.width_px)], adapter.width_px, block.x,
            layout.bit_depth, row.data());
    for (int copy = 0; copy < block.y; ++copy)
      if (!WritePngRow(writing, row.data())) return false;
  }
  return FinishPng(writing);
}

// Why no screenshot can be taken, or nothing.
std::optional<std::string> WhyNoScreenshot(const VideoAdapter& adapter, int enlargement) {
  // Comes before any sizes are computed, since LayoutOf casts the width and height to unsigned.
  if (!InGraphicsMode(adapter) || adapter.width_px <= 0 || adapter.height_px <= 0)
    return "no graphics screen to take a picture of";
  if (enlargement < 0 || enlargement > kMaxScreenshotEnlargement)
    return "the enlargement must be 0 to " + std::to_string(kMaxScreenshotEnlargement);
  return std::nullopt;
}

}  // namespace

// An enlargement of 0 keeps the screen's own pixels, one for one. Otherwise it multiplies the
// squarest factors: factors of 1 x 2 at enlargement 3 give blocks of 3 x 6.
BlockFactors ScreenshotBlock(const VideoAdapter& adapter, int enlargement) {
  if (enlargement == 0) return {1, 1};
  const BlockFactors factors = SquarestBlockFactors(adapter.width_px, OneScreenHeight(adapter));
  return {enlargement * factors.x, enlargement * factors.y};
}

// Takes the size after enlargement, so blocks that already correct the screen's shape are not
// corrected a second time by the aspect stored in the PNG.
PixelAspect ScreenshotPixelAspect(const VideoAdapter& adapter, int enlargement) {
  const BlockFactors block = ScreenshotBlock(adapter, enlargement);
  return ScreenPixelAspect(adapter.width_px * block.x, OneScreenHeight(adapter) * block.y);
}

std::vector<uint8_t> ScreenPng(const VideoAdapter& adapter, int enlargement) {
  if (const auto why_not = WhyNoScreenshot(adapter, enlargement)) throw std::invalid_argument(*why_not);
  std::vector<uint8_t> bytes;
  // This sink accepts everything, so a failure here is explained by the writer's own message.
  PngWriting writing([&bytes](const uint8_t* data, size_t size) {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  });
  if (!WriteScreen(writing, adapter, enlargement)) throw std::runtime_error(writing.message);
  return bytes;
}

Result<Done> WriteScreenshot(const VideoAdapter& adapter, const std::string& path, int interrupt_fd, int enlargement) {
  // Checked before the output is opened, so a refused request never reaches the path.
  if (const auto why_not = WhyNoScreenshot(adapter, enlargement)) return Failure{*why_not};
  OutputFile file;
  OutputRules rules;
  rules.interrupt_fd = interrupt_fd;
  // The sink refers to `file`, which must outlive `writing`; it is first called from WriteScreen,
  // after the file has been opened.
  PngWriting writing([&file](const uint8_t* data, size_t size) { return WriteOutputFile(file, data, size); });
  if (!OpenOutputFile(path, rules, file)) return Failure{file.failure.cause};
  // A failed write is the file's to explain; anything else is libpng's.
  if (!WriteScreen(writing, adapter, enlargement))
    return Failure{writing.sink_failed ? file.failure.cause : writing.message};
  // Reached only once the whole PNG has been written; a failed commit is reported like a failed
  // write.
  if (!CommitOutputFile(file)) return Failure{file.failure.cause};
  return Done{};
}

}  // namespace retroview
