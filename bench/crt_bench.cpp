// A frame through the monitor at the window's default size (960x720) and a
// fullscreen one (1920x1440), on one thread and on four: what the window
// pays for every frame with the monitor on, and every frame of an
// afterglow. The screens hold a pattern of every colour number, so that
// the beam's width changes from pixel to pixel as in a picture.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "crt/crt_phosphor.h"
#include "crt/crt_picture.h"

namespace retroview {
namespace {

struct Case {
  CrtMonitorId monitor;
  Screen screen;
};

void DrawFrame(benchmark::State& state, Case shown, bool fading) {
  const ScreenFacts& facts = FactsOf(shown.screen);
  const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
  const int threads = static_cast<int>(state.range(1));
  std::vector<uint8_t> numbers(size_t(facts.width_px) * size_t(facts.height_px));
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<uint8_t>((i * 7 + i / 97) % 256);
  std::array<uint32_t, 256> colors{};
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<uint32_t>(i * 0x010305u) & 0xFFFFFF;
  const CrtScreen screen{facts.width_px, facts.height_px, numbers.data(), colors.data()};
  const CrtPlan plan = PlanCrt(CrtMonitorOf(shown.monitor), facts.width_px, facts.height_px, width, height);
  std::vector<uint32_t> rgb(size_t(width) * size_t(height));
  CrtPhosphor phosphor;
  if (fading) {
    DrawCrtOnGlass(plan, screen, phosphor, 0, rgb.data(), threads);
    phosphor.Change(1e9f, 0);  // a trace that never fades within the benchmark
  }
  for (auto _ : state) {
    if (fading)
      DrawCrtOnGlass(plan, screen, phosphor, 1, rgb.data(), threads);
    else
      DrawCrt(plan, screen, rgb.data(), threads);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int threads : {1, 4})
    for (const int width : {960, 1920}) b->Args({width, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(DrawFrame, cga_monitor_cga320, Case{CrtMonitorId::cga_color, Screen::cga320}, false)->Apply(Sizes);
BENCHMARK_CAPTURE(DrawFrame, ega_monitor_ega, Case{CrtMonitorId::ega_color, Screen::ega}, false)->Apply(Sizes);
BENCHMARK_CAPTURE(DrawFrame, vga_monitor_vga256, Case{CrtMonitorId::vga_color, Screen::vga256}, false)->Apply(Sizes);
BENCHMARK_CAPTURE(DrawFrame, vga_monitor_vga, Case{CrtMonitorId::vga_color, Screen::vga}, false)->Apply(Sizes);
BENCHMARK_CAPTURE(DrawFrame, multisync_svga, Case{CrtMonitorId::multisync, Screen::svga}, false)->Apply(Sizes);
BENCHMARK_CAPTURE(DrawFrame, green_hercules_fading, Case{CrtMonitorId::green, Screen::hercules}, true)->Apply(Sizes);

}  // namespace
}  // namespace retroview
