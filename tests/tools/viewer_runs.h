#pragma once
// What the command line's and the batch's tests share: a picture with
// something in every pixel, runs of the viewer's command line, and the
// dialogue's screenshot of the same picture made into an RGB file by rgbconv,
// which every screen of the command line must equal.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/modes.h"
#include "rgbconv_run.h"

namespace rgbconv_testing {

// Ramps across and down, and a pattern that differs at every pixel.
inline std::vector<uint8_t> Pattern(int width, int height, int seed = 0) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(),
                 {uint8_t(x * 255 / width + seed), uint8_t(y * 255 / height), uint8_t((x * 7 + y * 13 + seed) & 255)});
  return rgb;
}

// The viewer with arguments, in `dir`, with no setting of the environment but
// those given (the test support starts every program without them).
inline retroview::testing::RunResult RunViewerArgs(const std::string& dir, const std::vector<std::string>& args,
                                                   std::map<std::string, std::optional<std::string>> env = {},
                                                   const std::string& input = {}) {
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  options.stdin_data = input;
  options.env = std::move(env);
  return retroview::testing::RunProgram(RETROVIEW_BINARY, args, options);
}

// The dialogue's screenshot of the RGB file `rgbconv --fit SCREEN --pad`
// makes of the picture, shown in the mode (left in dir/dialogue.png).
// `fit_options` go to rgbconv before the picture (--fit-light srgb, say).
inline std::string DialogueScreen(const std::string& dir, const std::string& picture, const retroview::ModeFacts& mode,
                                  const std::vector<std::string>& fit_options = {}) {
  std::vector<std::string> args = {"--fit", std::string(FactsOf(mode.screen).name), "--pad"};
  args.insert(args.end(), fit_options.begin(), fit_options.end());
  args.insert(args.end(), {picture, "fit.rgb"});
  const auto convert = RunRgbconv(dir, args);
  EXPECT_EQ(convert.exit_status, 0) << convert.err;
  const auto run = retroview::testing::RunDialogue(dir, std::string("fit.rgb\n") + mode.key + "\n\n",
                                                   {{"RETROVIEW_SCREENSHOT", dir + "/dialogue.png"}});
  EXPECT_EQ(run.exit_status, 0) << run.out;
  return retroview::testing::ReadFile(dir + "/dialogue.png");
}

// The screen the command line draws without a window, for the modes the
// dialogue does not offer.
inline std::string HeadlessScreen(const std::string& dir, const std::string& picture, const retroview::ModeFacts& mode,
                                  std::vector<std::string> options = {}) {
  options.insert(options.end(), {"-m", std::string(mode.name), picture});
  const auto run =
      RunViewerArgs(dir, options, {{"RETROVIEW_SCREENSHOT", dir + "/headless.png"}, {"RETROVIEW_DISPLAY", "none"}});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return retroview::testing::ReadFile(dir + "/headless.png");
}

}  // namespace rgbconv_testing
