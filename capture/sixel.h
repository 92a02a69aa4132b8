#pragma once
// The screen as a sixel image for a terminal that speaks the protocol, every
// screen pixel a block of `block.x` x `block.y` terminal pixels.
//
// A sixel colour register is set in percent of full intensity, 101 levels
// where the adapter's colours have 256 (and the DAC's 64 levels widened to
// 256), so most colours cannot be given exactly. Each channel is given the
// percentage whose 8-bit value, as a reader widens it (p * 255 / 100,
// rounded), is nearest to the shown one: never more than one level off, and
// two colours that differ on the screen differ in the terminal too, since
// every colour number gets a register of its own.
#include <cstdint>
#include <string>

#include "capture/indexed_image.h"
#include "format/screens.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

// The percentage (0..100) nearest to an 8-bit channel value once widened back.
int SixelPercent(uint8_t value);

// The 8-bit value a reader makes of a percentage: p * 255 / 100, rounded.
constexpr uint8_t SixelWidened(int percent) { return static_cast<uint8_t>((percent * 255 + 50) / 100); }

// The whole device control string, from ESC P to ESC \. Throws
// std::invalid_argument for an empty image or blocks below 1.
std::string SixelImage(const IndexedImage& image, BlockFactors block);

// The adapter's screen in its own colours; throws outside a graphics mode too.
inline std::string SixelScreen(const VideoAdapter& adapter, BlockFactors block) {
  return SixelImage(ImageOfScreen(adapter), block);
}

}  // namespace retroview
