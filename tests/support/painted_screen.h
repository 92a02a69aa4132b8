#pragma once
// Adapter states for the export tests: a real mode with a pattern that has
// long runs, single pixels and every colour number, and colour registers
// away from their defaults; and the colour each number shows, worked out from
// the adapters' rules rather than read from the adapter.
#include <array>
#include <cstdint>

#include "pc/hardware/video_adapter.h"
#include "support/png_file.h"

namespace retroview::testing {

// The colour number the pattern puts at x, y (before the mode's mask): rows
// 0..3 one colour each (runs longer than a PCX run), then columns of four
// pixels of one colour, then pseudo-random pixels.
int PatternColor(int x, int y);

// `mode` set, every pixel drawn from PatternColor; in the sixteen-colour modes
// the palette registers hold 63 - n, in VGA 320x200 the DAC entry n is
// (n mod 64, 63 - n / 4, n * 7 mod 64).
VideoAdapter PaintedScreen(VideoMode mode);

// What colour number `n` shows: black and white for two colours; the palette
// register's EGA value by thirds for sixteen; the DAC entry widened,
// v * 4 + v / 16, for 256.
Rgb ShownColor(const VideoAdapter& adapter, int n);

}  // namespace retroview::testing
