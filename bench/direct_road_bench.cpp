// The direct road's per-pixel cost: dispatch, dither and the write into the
// adapter's memory, for a screen-sized picture.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "display/bgi_drivers.h"
#include "render/direct/plot_pixel.h"

namespace retroview {
namespace {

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
  for (auto _ : state) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        PlotPixel(graph, pc, driver, static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(x & 255),
                  static_cast<int16_t>(y & 255), static_cast<int16_t>((x + y) & 255));
    benchmark::DoNotOptimize(pc.video.memory.data());
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}

void BM_HerculesDither(benchmark::State& state) { DrawScreen(state, kHercMonoDriver, 0); }
void BM_VgaStripes(benchmark::State& state) { DrawScreen(state, kVgaDriver, 2); }
BENCHMARK(BM_HerculesDither);
BENCHMARK(BM_VgaStripes);

}  // namespace
}  // namespace retroview
