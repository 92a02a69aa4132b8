/*
 * Keeps its own copy of the screen last put up and draws from that copy, so the caller's buffers
 * are needed only during PutOnTube. DrawTube does not test has_screen, so a screen has to be put
 * up first. Both share the phosphor, which is told of a change before the copy is overwritten.
 */
#include "crt/crt_tube.h"

#include <algorithm>

namespace retroview {

void PutOnTube(CrtTube& tube, CrtMonitorId monitor, const CrtScreen& screen, double now_ms) {
  const size_t pixels = size_t(screen.width) * size_t(screen.height);
  // Sizes are compared as well as pixels because 320x200 and 640x100 both hold 64000 colour
  // numbers. A palette change alone also counts as a new screen.
  const bool same_screen = tube.has_screen && tube.screen_width == screen.width &&
                           tube.screen_height == screen.height &&
                           std::equal(tube.colors.begin(), tube.colors.end(), screen.colors) &&
                           std::equal(tube.color_numbers.begin(), tube.color_numbers.end(), screen.color_numbers,
                                      screen.color_numbers + pixels);
  // This must precede the assignments below, which overwrite the old monitor. An identical screen
  // leaves the phosphor untouched.
  if (!tube.has_screen || monitor != tube.monitor)
    tube.phosphor.Forget();
  else if (!same_screen)
    tube.phosphor.Change(CrtMonitorOf(monitor).persistence_ms, now_ms);
  tube.has_screen = true;
  tube.monitor = monitor;
  std::copy_n(screen.colors, tube.colors.size(), tube.colors.begin());
  tube.color_numbers.assign(screen.color_numbers, screen.color_numbers + pixels);
  tube.screen_width = screen.width;
  tube.screen_height = screen.height;
}

void ClearTube(CrtTube& tube) {
  // The stale pixels and plan stay; the cleared flag makes the next PutOnTube forget the glow,
  // even for an identical screen.
  tube.has_screen = false;
  tube.phosphor.Forget();
}

void DrawTube(CrtTube& tube, int width, int height, bool curved, double now_ms, uint32_t* rgb, int threads) {
  const CrtMonitor& monitor = CrtMonitorOf(tube.monitor);
  // New pixels or colours alone reuse the plan.
  if (!tube.plan || tube.plan->width != width || tube.plan->height != height ||
      tube.plan->screen_width != tube.screen_width || tube.plan->screen_height != tube.screen_height ||
      tube.plan->monitor.name != monitor.name || tube.plan->options.curvature != curved) {
    // The glass keeps its light while its size stays: a new mode on the
    // same monitor leaves the old one's afterglow.
    tube.plan = PlanCrt(monitor, tube.screen_width, tube.screen_height, width, height, {.curvature = curved});
  }
  const CrtScreen screen{tube.screen_width, tube.screen_height, tube.color_numbers.data(), tube.colors.data()};
  DrawCrtOnGlass(*tube.plan, screen, tube.phosphor, now_ms, rgb, threads);
}

}  // namespace retroview
