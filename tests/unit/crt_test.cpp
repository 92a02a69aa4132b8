// The monitor model on its own: which monitor shows which screen, where
// the mask is drawn, and the phosphor's afterglow from one frame to the next.
#include <gtest/gtest.h>

#include <vector>

#include "crt/crt_phosphor.h"
#include "crt/crt_picture.h"
#include "crt/crt_tube.h"
#include "format/modes.h"

namespace retroview {
namespace {

TEST(CrtMonitor, EachScreenHasThePeriodsMonitor) {
  struct Case {
    Screen screen;
    CrtTint tint;
    CrtMonitorId monitor;
  };
  const Case cases[] = {
      {Screen::hercules, CrtTint::white, CrtMonitorId::paper_white},
      {Screen::hercules, CrtTint::amber, CrtMonitorId::amber},
      {Screen::hercules, CrtTint::green, CrtMonitorId::green},
      {Screen::cga, CrtTint::white, CrtMonitorId::cga_color},
      {Screen::cga, CrtTint::green, CrtMonitorId::green},
      {Screen::cga, CrtTint::amber, CrtMonitorId::amber},
      {Screen::cga320, CrtTint::green, CrtMonitorId::cga_color},
      {Screen::ega320, CrtTint::white, CrtMonitorId::cga_color},
      {Screen::ega640x200, CrtTint::white, CrtMonitorId::cga_color},
      {Screen::ega, CrtTint::white, CrtMonitorId::ega_color},
      {Screen::vga, CrtTint::white, CrtMonitorId::vga_color},
      {Screen::vga256, CrtTint::white, CrtMonitorId::vga_color},
      {Screen::svga, CrtTint::white, CrtMonitorId::multisync},
  };
  for (const Case& c : cases) EXPECT_EQ(CrtMonitorForScreen(c.screen, c.tint), c.monitor) << FactsOf(c.screen).name;
  // Every mode's screen has a monitor with lines to draw.
  for (const ModeFacts& mode : kModes) {
    const CrtMonitor& monitor = CrtMonitorOf(CrtMonitorForScreen(mode.screen, CrtTint::white));
    EXPECT_GT(monitor.beam_bright, monitor.beam_dark) << mode.name;
  }
  EXPECT_EQ(CrtVisibleLines(CrtMonitorOf(CrtMonitorId::vga_color), 200), 400);
  EXPECT_EQ(CrtVisibleLines(CrtMonitorOf(CrtMonitorId::vga_color), 480), 480);
  EXPECT_EQ(CrtVisibleLines(CrtMonitorOf(CrtMonitorId::cga_color), 200), 200);
}

TEST(CrtMonitor, MaskOnlyWhereATriadHasThreePixels) {
  // The CGA monitor's 0.43 mm over 240 mm: 558 triads across.
  const CrtMonitor& cga = CrtMonitorOf(CrtMonitorId::cga_color);
  EXPECT_FALSE(PlanCrt(cga, 320, 200, 1600, 1200).has_mask);  // 2.9 pixels a triad
  EXPECT_TRUE(PlanCrt(cga, 320, 200, 1680, 1260).has_mask);   // 3.0
  EXPECT_FALSE(PlanCrt(CrtMonitorOf(CrtMonitorId::green), 720, 348, 4000, 3000).has_mask);
}

// One colour on the whole screen, through the monitor at 160x120.
struct Flat {
  std::vector<uint8_t> numbers = std::vector<uint8_t>(size_t(320) * 200, 1);
  std::vector<uint32_t> colors = std::vector<uint32_t>(256, 0);
  explicit Flat(uint32_t rgb) { colors[1] = rgb; }
  CrtScreen screen() const { return {320, 200, numbers.data(), colors.data()}; }
};

TEST(CrtPhosphor, LongPersistenceLeavesAFadingTrace) {
  struct Case {
    CrtMonitorId monitor;
    bool trace;
  };
  for (const Case c :
       {Case{CrtMonitorId::green, true}, Case{CrtMonitorId::amber, true}, Case{CrtMonitorId::cga_color, false},
        Case{CrtMonitorId::vga_color, false}, Case{CrtMonitorId::paper_white, false}}) {
    const CrtMonitor& monitor = CrtMonitorOf(c.monitor);
    const CrtPlan plan = PlanCrt(monitor, 320, 200, 160, 120);
    const Flat lit(0xFFFFFF), dark(0x000000);
    std::vector<uint32_t> before(160 * 120), after(160 * 120), later(160 * 120), plain(160 * 120);
    CrtPhosphor phosphor;
    DrawCrtOnGlass(plan, lit.screen(), phosphor, 0, before.data(), 1);
    phosphor.Change(monitor.persistence_ms, 1000);
    DrawCrtOnGlass(plan, dark.screen(), phosphor, 1016, after.data(), 1);
    DrawCrtOnGlass(plan, dark.screen(), phosphor, 1100, later.data(), 1);
    DrawCrt(plan, dark.screen(), plain.data());
    const size_t middle = 60 * 160 + 80;
    const auto green = [](uint32_t rgb) { return int(rgb >> 8 & 0xFF); };
    if (c.trace) {
      // A frame after the change the old picture still glows, then less.
      EXPECT_GT(green(after[middle]), green(plain[middle]) + 40) << monitor.name;
      EXPECT_LT(green(later[middle]), green(after[middle])) << monitor.name;
      EXPECT_GT(green(later[middle]), green(plain[middle])) << monitor.name;
      EXPECT_TRUE(phosphor.Fading(1100)) << monitor.name;
      EXPECT_FALSE(phosphor.Fading(1000 + 8 * monitor.persistence_ms)) << monitor.name;
    } else {
      EXPECT_EQ(after, plain) << monitor.name;
      EXPECT_FALSE(phosphor.Fading(1016)) << monitor.name;
    }
  }
}

// A tube that shows one screen after another keeps the old one's afterglow
// across a change of mode on the same monitor (a new screen size), and none
// when another monitor shows the new screen.
TEST(CrtTube, TheAfterglowStaysOnItsMonitor) {
  std::vector<uint8_t> lit(size_t(720) * 348, 1), dark(size_t(640) * 200, 0);
  std::vector<uint32_t> colors(256, 0);
  colors[1] = 0x33FF33;
  std::vector<uint32_t> frame(size_t(160) * 120), plain(frame.size());
  const auto green = [](uint32_t rgb) { return int(rgb >> 8 & 0xFF); };
  for (const CrtMonitorId next : {CrtMonitorId::green, CrtMonitorId::cga_color}) {
    CrtTube tube;
    PutOnTube(tube, CrtMonitorId::green, {720, 348, lit.data(), colors.data()}, 0);
    DrawTube(tube, 160, 120, false, 0, frame.data(), 1);
    EXPECT_FALSE(TubeFading(tube, 10));
    PutOnTube(tube, next, {640, 200, dark.data(), colors.data()}, 1000);
    DrawTube(tube, 160, 120, false, 1016, frame.data(), 1);
    DrawCrt(PlanCrt(CrtMonitorOf(next), 640, 200, 160, 120), {640, 200, dark.data(), colors.data()}, plain.data());
    if (next == CrtMonitorId::green) {
      EXPECT_GT(green(frame[60 * 160 + 80]), green(plain[60 * 160 + 80]) + 40);
      EXPECT_TRUE(TubeFading(tube, 1016));
    } else {
      EXPECT_EQ(frame, plain);
      EXPECT_FALSE(TubeFading(tube, 1016));
    }
  }
}

}  // namespace
}  // namespace retroview
