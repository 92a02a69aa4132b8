#pragma once
// A tube that shows one screen after another: what the window and the page
// keep between frames. It notes when the screen changes, so that the old
// picture's afterglow fades under the new one on the same monitor (another
// monitor starts dark), and keeps the plan for the size it is drawn at.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "crt/crt_phosphor.h"
#include "crt/crt_picture.h"

namespace retroview {

struct CrtTube {
  bool has_screen = false;
  std::vector<uint8_t> color_numbers;  // the screen shown last
  std::array<uint32_t, 256> colors{};
  int screen_width = 0, screen_height = 0;
  CrtMonitorId monitor = CrtMonitorId::vga_color;
  std::optional<CrtPlan> plan;
  CrtPhosphor phosphor;
};

// The screen the tube shows from now on, on `monitor`, at `now_ms`.
void PutOnTube(CrtTube& tube, CrtMonitorId monitor, const CrtScreen& screen, double now_ms);

// Nothing shown, nothing glowing.
void ClearTube(CrtTube& tube);

// The tube's screen through its monitor at `now_ms`, `width` x `height`
// (0xRRGGBB a pixel) on up to `threads` threads.
void DrawTube(CrtTube& tube, int width, int height, bool curved, double now_ms, uint32_t* rgb, int threads);

// The old picture still shows: the tube wants drawing again.
inline bool TubeFading(const CrtTube& tube, double now_ms) { return tube.has_screen && tube.phosphor.Fading(now_ms); }

}  // namespace retroview
