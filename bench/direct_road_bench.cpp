// The direct road's per-pixel cost: dispatch, dither and the write into the
// adapter's memory, for a screen-sized picture.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "display/bgi_drivers.h"
#include "display/graph.h"
#include "pc/machine.h"
#include "render/direct/channel_stripes.h"
#include "render/direct/mono_dither.h"

namespace retroview {
namespace {

// Times a synthetic colour ramp drawn over the whole screen, one PutPixel at a time. Each
// benchmark hands DrawScreen a driver and a mode; the machine and the graphics are set up once,
// outside the timed loop, and each iteration then redraws the full picture. The Hercules and CGA
// drivers take the mono dither, other drivers the stripes.
void DrawScreen(benchmark::State& state, int16_t driver, int16_t mode) {
  MachineSettings settings;
  settings.display = DisplayKind::none;
  Pc pc = MakePc(settings, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, {}});
  Graph graph;
  (void)RegisterBGIdriver(graph, kCgaDriverImage);
  (void)RegisterBGIdriver(graph, kEgaVgaDriverImage);
  (void)RegisterBGIdriver(graph, kHercDriverImage);
  InitGraph(graph, pc, driver, mode, "");
  const int width = pc.video.width_px, height = pc.video.height_px;
  const auto put = [&](int16_t px, int16_t py, uint16_t color) { PutPixel(graph, pc, px, py, color); };
  const bool mono = driver == kHercMonoDriver || driver == kCgaDriver;
  for (auto _ : state) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
        // Each channel wraps at 256, so the ramp repeats on wider screens: x = 300, y = 10 gives
        // red 44, green 10, blue 54.
        const auto red = static_cast<int16_t>(x & 255), green = static_cast<int16_t>(y & 255),
                   blue = static_cast<int16_t>((x + y) & 255);
        if (mono) {
          PlotMonoPixel(put, px, py, red, green, blue);
        } else {
          PlotStripePixel(put, px, py, red, green, blue);
        }
      }
    benchmark::DoNotOptimize(pc.video.memory.data());
  }
  // Items are pixels, so the rates of screens of different sizes can be compared.
  state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_HerculesDither(benchmark::State& state) { DrawScreen(state, kHercMonoDriver, 0); }
void BM_VgaStripes(benchmark::State& state) { DrawScreen(state, kVgaDriver, 2); }
BENCHMARK(BM_HerculesDither);
BENCHMARK(BM_VgaStripes);

}  // namespace
}  // namespace retroview
