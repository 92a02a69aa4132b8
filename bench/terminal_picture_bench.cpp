// The terminal's share of a mode switch: a 640x480 sixteen-colour screen of
// fine dither (the worst case for runs) made into the bytes written to the
// terminal, at its own size and in 2x2 blocks.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "capture/kitty_graphics.h"
#include "capture/sixel.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {
namespace {

VideoAdapter DitheredScreen() {
  VideoAdapter adapter;
  adapter.mode = VideoMode::vga_640x480;
  adapter.width_px = 640;
  adapter.height_px = 480;
  adapter.num_colors = 16;
  adapter.memory.resize(640 * 480);
  uint32_t state = 12345;
  for (uint8_t& pixel : adapter.memory) {
    state = state * 1103515245u + 12345u;
    pixel = static_cast<uint8_t>((state >> 16) & 15);
  }
  for (int n = 0; n < 16; ++n) adapter.screen_colors[static_cast<size_t>(n)] = EgaColorRgb(kDefaultPaletteRegisters[n]);
  return adapter;
}

void SixelOfScreen(benchmark::State& state) {
  const VideoAdapter adapter = DitheredScreen();
  const BlockFactors block{static_cast<int>(state.range(0)), static_cast<int>(state.range(0))};
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = SixelScreen(adapter, block);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(SixelOfScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void KittyOfScreen(benchmark::State& state) {
  const VideoAdapter adapter = DitheredScreen();
  const BlockFactors block{static_cast<int>(state.range(0)), static_cast<int>(state.range(0))};
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = KittyScreen(adapter, block);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(KittyOfScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace retroview
