/*
 * Runs the viewer and then the converter as two jobs and reads the RGB file they end in. The PNG
 * and RGB files only carry the picture from one step to the next.
 */
#include "window/expected_screen.h"

#include <filesystem>
#include <stdexcept>

#include "runner/environment.h"
#include "runner/timed_run.h"

namespace retroview::bench {

Screen HeadlessScreen(const std::vector<std::string>& arguments, const std::string& input, const std::string& stem,
                      const std::string& error_file) {
  const std::string shot = stem + ".png", rgb = stem + ".rgb";
  TimedJob headless;
  headless.stages = {{RETROVIEW_BINARY}};
  headless.stages[0].insert(headless.stages[0].end(), arguments.begin(), arguments.end());
  headless.input = input;
  headless.environment = HeadlessEnvironment();
  headless.environment.push_back("RETROVIEW_SCREENSHOT=" + shot);
  TimedJob convert;
  convert.stages = {{RGBCONV_BINARY, shot, rgb}};
  convert.environment = headless.environment;
  // The order matters: the converter's input is the PNG the viewer's run leaves. A failed first
  // job throws before the second is started.
  for (const TimedJob* job : {&headless, &convert}) {
    const TimedResult result = RunTimed(*job, error_file);
    if (!result.succeeded) throw std::runtime_error("cannot make the expected screen: " + result.failure);
  }
  Screen screen = ReadRgbScreen(rgb);
  std::filesystem::remove(shot);
  std::filesystem::remove(rgb);
  return screen;
}

}  // namespace retroview::bench
