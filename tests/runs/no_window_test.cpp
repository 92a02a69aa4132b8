// Runs where the picture cannot be shown although a window was wanted: the
// run goes on as without a display, says so once on standard error, and
// standard output and the screenshot stay exactly as they are without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

// An X display number no server listens on.
std::string UnusedDisplay() {
  for (int number = 917;; ++number) {
    const std::string digits = std::to_string(number);
    std::string display = ":";
    display += digits;
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + digits) && !std::filesystem::exists("/tmp/.X" + digits + "-lock"))
      return display;
  }
}

struct NoWindowCase {
  const char* name;
  std::optional<std::string> display;       // DISPLAY; std::nullopt: unset
  std::optional<std::string> video_driver;  // SDL_VIDEODRIVER
  std::string reason;                       // what the line says is missing
};

void PrintTo(const NoWindowCase& c, std::ostream* os) { *os << c.name; }

class NoWindow : public ::testing::TestWithParam<NoWindowCase> {};

TEST_P(NoWindow, SaysSoOnceAndRunsAsWithoutADisplay) {
  const NoWindowCase& c = GetParam();
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(40, 30, [](int x, int y) {
              return std::array<uint8_t, 3>{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 90};
            }));
  // A dialogue that ends: without a window the end of input answers the wait.
  const std::string dialogue = "pic.rgb\n6";
  const RunResult plain = RunDialogue(dir, dialogue, {{"RETROVIEW_SCREENSHOT", dir + "/plain.png"}});
  const RunResult wanted = RunDialogue(dir, dialogue,
                                     {{"RETROVIEW_DISPLAY", std::nullopt},
                                      {"DISPLAY", c.display},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"SDL_VIDEODRIVER", c.video_driver}});
  EXPECT_EQ(wanted.exit_status, 0) << wanted.err;
  EXPECT_EQ(wanted.out, plain.out);
  EXPECT_EQ(wanted.err, "retroview: the picture cannot be shown (" + c.reason + "); it is saved to " + dir +
                            "/shot.png (RETROVIEW_SCREENSHOT)\n");
  // Without a screenshot the line says how to keep the picture.
  const RunResult unsaved = RunDialogue(dir, dialogue,
                                      {{"RETROVIEW_DISPLAY", std::nullopt},
                                       {"RETROVIEW_SCREENSHOT", std::nullopt},
                                       {"DISPLAY", c.display},
                                       {"WAYLAND_DISPLAY", std::nullopt},
                                       {"SDL_VIDEODRIVER", c.video_driver}});
  EXPECT_EQ(unsaved.out, plain.out);
  EXPECT_EQ(unsaved.err, "retroview: the picture cannot be shown (" + c.reason +
                             "); set RETROVIEW_SCREENSHOT=picture.png to save it\n");
  const IndexedPng shown = ReadIndexedPng(dir + "/shot.png");
  const IndexedPng saved = ReadIndexedPng(dir + "/plain.png");
  EXPECT_EQ(shown.pixels, saved.pixels);
  EXPECT_EQ(shown.palette, saved.palette);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, NoWindow,
    ::testing::Values(NoWindowCase{"NoDisplayServer", std::nullopt, std::nullopt, "no display server"},
                      NoWindowCase{"ServerNotThere", UnusedDisplay(), std::nullopt,
                                   "cannot reach the display server " + UnusedDisplay()},
                      // A window no one can see could never be answered: a
                      // piped dialogue would wait for ever.
                      NoWindowCase{"InvisibleDriver", std::nullopt, "dummy",
                                   "SDL's dummy video driver shows no window"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace retroview::testing
