// window_latency: the time from the menu key to the picture in the viewer's
// window, seen from outside on the display $DISPLAY names (bench/run starts a
// private Xvfb for it): when the window is mapped, when it first shows a
// frame, and when it shows the whole screen, which is the screen the same
// dialogue draws headless (its screenshot).
//
// The key is typed a while after the menu has appeared, as a person would
// type it, so that work the viewer does while it waits for the key is not
// counted; the clock starts as the key goes into the viewer's input.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runner/environment.h"
#include "runner/number_format.h"
#include "runner/pictures.h"
#include "runner/statistics.h"
#include "window/expected_screen.h"
#include "window/screen_match.h"
#include "window/viewer_session.h"
#include "window/window_watch.h"

namespace retroview::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "Usage: window_latency [--rounds N] [--keys K,...] [--think-ms MS] [PICTURE.rgb]\n"
    "Types the dialogue into the viewer with its window on $DISPLAY and times,\n"
    "from the menu key, the window's mapping, its first frame and the complete\n"
    "picture (medians of N alternated rounds; default 7 rounds, keys 5,6, the key\n"
    "typed 500 ms after the menu appeared). Without PICTURE: the benchmark's\n"
    "640x480 photo.\n";

constexpr int kTimeoutMs = 15000;
const char* const kErrorFile = "window-latency-stderr.txt";

struct Options {
  int rounds = 7;
  std::string keys = "56";
  int think_ms = 500;
  std::string picture;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--rounds") {
      options.rounds = std::stoi(value());
    } else if (arg == "--keys") {
      options.keys.clear();
      for (const char c : value()) {
        if (c >= '1' && c <= '7') options.keys += c;
      }
    } else if (arg == "--think-ms") {
      options.think_ms = std::stoi(value());
    } else if (arg == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else if (!arg.empty() && arg[0] != '-' && options.picture.empty()) {
      options.picture = arg;
    } else {
      throw std::runtime_error("unknown argument " + arg + "\n" + kUsage);
    }
  }
  if (options.keys.empty() || options.rounds < 1) throw std::runtime_error(kUsage);
  if (options.picture.empty()) {
    const BenchPicture photo{"photo", 640, 480};
    options.picture = std::string(BENCH_PICTURE_DIR) + "/" +
                      EnsurePicture(photo, BENCH_PICTURE_DIR, PICTURE_GENERATOR, RGBCONV_BINARY, false).rgb;
  }
  return options;
}

// The screen the dialogue with `key` draws without a window.
Screen ExpectedScreen(const std::string& name, char key) {
  return HeadlessScreen({}, name + "\n" + key + "\n\n", std::string("expected-") + key, kErrorFile);
}

struct Latency {
  double shown_ms = 0, first_frame_ms = 0, complete_ms = 0;
  int looks = 0;
};

Latency MeasureOnce(DisplayWatch& watch, const std::string& name, char key, const Screen& expected, int think_ms) {
  // The window goes to $DISPLAY alone, whatever else this shell has set.
  const std::vector<std::string> environment =
      EnvironmentWithout({"RETROVIEW_", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  ViewerSession viewer = StartViewer(RETROVIEW_BINARY, environment, kErrorFile);
  Type(viewer, name + "\n");
  if (!AwaitOutput(viewer, "Nr.: ", kTimeoutMs)) throw std::runtime_error("the viewer showed no menu");
  std::this_thread::sleep_for(std::chrono::milliseconds(think_ms));
  ForgetEvents(watch);

  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::milliseconds(kTimeoutMs);
  Type(viewer, std::string(1, key));
  const std::optional<unsigned long> window = AwaitMappedWindow(watch, deadline);
  if (!window) throw std::runtime_error("no window appeared; the viewer said: " + ErrorOutput(kErrorFile));
  Latency latency;
  latency.shown_ms = MsSince(start);
  const std::optional<WindowLook> size = LookAtWindow(watch, *window, 0, 0);
  if (!size) throw std::runtime_error("the window went away at once");
  // Single rows, cheap to look at: across the middle until any frame is
  // there (every frame covers the whole window), then the one with the
  // centres of the screen's last row, the last to be drawn; when that is
  // right, the whole window is checked.
  const int middle_row = size->height / 2, last_row = WindowRowOf(*size, expected, expected.height - 1);
  bool framed = false, complete = false;
  while (!complete && Clock::now() < deadline) {
    const std::optional<WindowLook> band = LookAtWindow(watch, *window, framed ? last_row : middle_row, 1);
    const double at_ms = MsSince(start);
    if (!band) break;
    ++latency.looks;
    if (!framed && ShowsAFrame(*band)) {
      framed = true;
      latency.first_frame_ms = at_ms;
    } else if (framed && ShowsScreen(*band, expected)) {
      const std::optional<WindowLook> whole = LookAtWindow(watch, *window);
      complete = whole && ShowsScreen(*whole, expected);
      if (complete) latency.complete_ms = at_ms;
    }
    if (!complete) std::this_thread::sleep_for(kLookInterval);
  }
  Type(viewer, "\n");  // the final wait
  if (EndSession(viewer, kTimeoutMs) != 0)
    throw std::runtime_error("the viewer did not end well: " + ErrorOutput(kErrorFile));
  if (!complete) throw std::runtime_error(std::string("key ") + key + ": the window never showed the whole picture");
  return latency;
}

void PrintTable(const std::map<char, std::vector<Latency>>& results, const Options& options) {
  std::cout << "| key | window shown ms | first frame ms | complete picture ms | IQR % | ms between looks |\n"
            << "|---|--:|--:|--:|--:|--:|\n";
  for (const auto& [key, samples] : results) {
    std::vector<double> shown, first, complete, between;
    for (const Latency& l : samples) {
      shown.push_back(l.shown_ms);
      first.push_back(l.first_frame_ms);
      complete.push_back(l.complete_ms);
      between.push_back((l.complete_ms - l.shown_ms) / std::max(1, l.looks));
    }
    std::cout << "| " << key << " | " << Significant(Median(shown)) << " | " << Significant(Median(first)) << " | "
              << Significant(Median(complete)) << " | " << Fixed(100 * RelativeSpread(complete), 0) << " | "
              << Significant(Median(between)) << " |\n";
  }
  std::cout << "\nMedians of " << options.rounds << " alternated rounds; the key typed " << options.think_ms
            << " ms after the menu appeared; IQR: the spread of the middle half of the complete picture's times, in "
               "per cent of the median. A look at the window shows what the display server had when it "
               "took it, so each time is late by up to one look.\n";
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::filesystem::path picture = std::filesystem::absolute(options.picture);
  if (chdir(picture.parent_path().c_str()) != 0)
    throw std::runtime_error("cannot enter " + picture.parent_path().string());
  const std::string name = picture.filename().string();  // short, for the prompt's 65 characters
  std::map<char, Screen> expected;
  for (const char key : options.keys) expected[key] = ExpectedScreen(name, key);

  DisplayWatchHandle watch = WatchDisplay();
  std::map<char, std::vector<Latency>> results;
  for (int round = 0; round < options.rounds; ++round) {
    for (size_t i = 0; i < options.keys.size(); ++i) {
      const char key = options.keys[(i + static_cast<size_t>(round)) % options.keys.size()];
      results[key].push_back(MeasureOnce(*watch, name, key, expected[key], options.think_ms));
    }
  }
  std::filesystem::remove(kErrorFile);
  std::cout << "### Window latency, " << name << "\n\n";
  PrintTable(results, options);
  return 0;
}

}  // namespace
}  // namespace retroview::bench

int main(int argc, char** argv) {
  try {
    return retroview::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "window_latency: " << error.what() << "\n";
    return 1;
  }
}
