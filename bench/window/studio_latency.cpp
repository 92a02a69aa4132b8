// studio_latency: the time a mode switch takes in the studio (the window
// `retroview -m 5 PICTURE` opens), from the mode's key to the complete new
// screen in the window, seen from outside on the display $DISPLAY names
// (bench/run starts a private Xvfb for it). The complete screen is the one
// the same picture and mode give headless (its screenshot).
//
// Each round is a studio of its own, so that every switch draws its mode for
// the first time (the studio keeps what it has drawn, and a switch back is
// at once). The key is sent a while after the window shows the last screen,
// as a person would press it; the clock starts as it is sent.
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
    "Usage: studio_latency [--rounds N] [--think-ms MS] [PICTURE]\n"
    "Opens PICTURE in the studio in mode 5 with its window on $DISPLAY and times\n"
    "the switches 5 to 7, 7 to 1 and 1 to 6, from the key to the complete new\n"
    "picture in the window (medians of N rounds, each a studio of its own;\n"
    "default 7 rounds, each key sent 300 ms after the last picture was complete).\n"
    "Without PICTURE: the benchmark's 640x480 photo as a PNG.\n";

constexpr int kTimeoutMs = 15000;
const char* const kErrorFile = "studio-latency-stderr.txt";
// The mode the studio opens in, then the keys pressed one after the other.
constexpr char kFirstMode = '5';
constexpr const char* kSwitches = "716";

struct Options {
  int rounds = 7;
  int think_ms = 300;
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
  if (options.rounds < 1) throw std::runtime_error(kUsage);
  if (options.picture.empty()) {
    const BenchPicture photo{"photo", 640, 480};
    options.picture = std::string(BENCH_PICTURE_DIR) + "/" +
                      EnsurePicture(photo, BENCH_PICTURE_DIR, PICTURE_GENERATOR, RGBCONV_BINARY, true).png;
  }
  return options;
}

// The screen of the picture in the mode without a window.
Screen ExpectedScreen(const std::string& picture, char mode) {
  return HeadlessScreen({"-m", std::string(1, mode), picture}, "", std::string("studio-expected-") + mode, kErrorFile);
}

struct Sample {
  double complete_ms = 0;
  int looks = 0;
};

// Looks at the window until it shows the whole screen: a row across the
// middle of the screen, cheap to look at, until it is the new screen's, then
// the whole window. Nothing when it never does before `deadline`.
std::optional<Sample> AwaitScreen(DisplayWatch& watch, unsigned long window, const Screen& expected,
                                  Clock::time_point start, Clock::time_point deadline) {
  const std::optional<WindowLook> size = LookAtWindow(watch, window, 0, 0);
  if (!size) return std::nullopt;
  const int middle_row = WindowRowOf(*size, expected, expected.height / 2);
  Sample sample;
  while (Clock::now() < deadline) {
    const std::optional<WindowLook> band = LookAtWindow(watch, window, middle_row, 1);
    const double at_ms = MsSince(start);
    if (!band) return std::nullopt;
    ++sample.looks;
    if (ShowsScreen(*band, expected)) {
      const std::optional<WindowLook> whole = LookAtWindow(watch, window);
      if (whole && ShowsScreen(*whole, expected)) {
        sample.complete_ms = at_ms;
        return sample;
      }
    }
    std::this_thread::sleep_for(kLookInterval);
  }
  return std::nullopt;
}

// One studio: opened in the first mode (its first complete picture, from
// the start, the first sample), then each switch timed.
std::vector<Sample> MeasureRound(DisplayWatch& watch, const std::string& picture,
                                 const std::map<char, Screen>& expected, int think_ms) {
  const std::vector<std::string> environment =
      EnvironmentWithout({"RETROVIEW_", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  ForgetEvents(watch);
  ViewerSession viewer =
      StartViewer(RETROVIEW_BINARY, environment, kErrorFile, {"-m", std::string(1, kFirstMode), picture});
  const Clock::time_point opened = Clock::now();
  const std::optional<unsigned long> window = AwaitMappedWindow(watch, opened + std::chrono::milliseconds(kTimeoutMs));
  if (!window) throw std::runtime_error("no window appeared; the viewer said: " + ErrorOutput(kErrorFile));
  const std::optional<Sample> first =
      AwaitScreen(watch, *window, expected.at(kFirstMode), opened, opened + std::chrono::milliseconds(kTimeoutMs));
  if (!first) throw std::runtime_error(std::string("the window never showed mode ") + kFirstMode);
  std::vector<Sample> samples{*first};
  for (const char* key = kSwitches; *key != '\0'; ++key) {
    std::this_thread::sleep_for(std::chrono::milliseconds(think_ms));
    const Clock::time_point start = Clock::now();
    SendKey(watch, *window, std::string(1, *key).c_str());
    const std::optional<Sample> sample =
        AwaitScreen(watch, *window, expected.at(*key), start, start + std::chrono::milliseconds(kTimeoutMs));
    if (!sample) throw std::runtime_error(std::string("key ") + *key + ": the window never showed the whole picture");
    samples.push_back(*sample);
  }
  SendKey(watch, *window, "Escape");
  if (EndSession(viewer, kTimeoutMs) != 0)
    throw std::runtime_error("the studio did not end well: " + ErrorOutput(kErrorFile));
  return samples;
}

void PrintTable(const std::vector<std::vector<Sample>>& rounds, const Options& options) {
  std::cout << "| switch | complete picture ms | IQR % | ms between looks |\n|---|--:|--:|--:|\n";
  char from = kFirstMode;
  for (size_t i = 0; i <= std::char_traits<char>::length(kSwitches); ++i) {
    std::vector<double> complete, between;
    for (const std::vector<Sample>& round : rounds) {
      complete.push_back(round[i].complete_ms);
      between.push_back(round[i].complete_ms / std::max(1, round[i].looks));
    }
    const std::string what =
        i == 0 ? std::string("start to ") + kFirstMode : std::string(1, from) + " to " + kSwitches[i - 1];
    std::cout << "| " << what << " | " << Significant(Median(complete)) << " | "
              << Fixed(100 * RelativeSpread(complete), 0) << " | " << Significant(Median(between)) << " |\n";
    if (i > 0) from = kSwitches[i - 1];
  }
  std::cout << "\nMedians of " << options.rounds
            << " rounds, each a studio of its own; the first row from the viewer's start to its first picture "
               "complete in the window; each key sent "
            << options.think_ms
            << " ms after the window showed the last picture whole; IQR: the spread of the middle half, in per cent "
               "of the median. A look at the window shows what the display server had when it took it, so each "
               "time is late by up to one look.\n";
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::filesystem::path picture = std::filesystem::absolute(options.picture);
  if (chdir(picture.parent_path().c_str()) != 0)
    throw std::runtime_error("cannot enter " + picture.parent_path().string());
  const std::string name = picture.filename().string();
  std::map<char, Screen> expected;
  expected[kFirstMode] = ExpectedScreen(name, kFirstMode);
  for (const char* key = kSwitches; *key != '\0'; ++key) expected[*key] = ExpectedScreen(name, *key);

  DisplayWatchHandle watch = WatchDisplay();
  std::vector<std::vector<Sample>> rounds;
  for (int round = 0; round < options.rounds; ++round)
    rounds.push_back(MeasureRound(*watch, name, expected, options.think_ms));
  std::filesystem::remove(kErrorFile);
  std::cout << "### Studio mode switch, " << name << "\n\n";
  PrintTable(rounds, options);
  return 0;
}

}  // namespace
}  // namespace retroview::bench

int main(int argc, char** argv) {
  try {
    return retroview::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "studio_latency: " << error.what() << "\n";
    return 1;
  }
}
