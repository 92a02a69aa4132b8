// studio_latency: the time a mode switch takes in the studio (the window
// `retroview -m MODE PICTURE` opens), from the mode's key to the complete new
// screen in the window, seen from outside on the display $DISPLAY names
// (bench/run starts a private Xvfb for it). The complete screen is the one
// the same picture and mode give headless (its screenshot), but for the
// message the key shows over it for two seconds.
//
// Two ways of pressing the keys, each in studios of its own:
// - drawn ahead: each key a while after the window showed the last screen,
//   as a person would press it, by which time the studio has drawn the other
//   modes ahead on its threads;
// - on demand: each key the moment the last screen is shown, before anything
//   could be drawn ahead for it, so that the key fits and draws its mode
//   itself. Every ordered pair of modes is a switch there: a studio that
//   opens in mode a steps through the modes a + s, a + 2s, ... for a step s
//   (with a prime number of modes each step visits every mode), and a
//   studio of each step opens in each of the first two modes.
// A switch back to a mode already shown takes the screen kept, so every
// switch timed is a mode's first in its studio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <numeric>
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
    "Usage: studio_latency [--rounds N] [--think-ms MS] [--keys KEYS] [PICTURE]\n"
    "Opens PICTURE in the studio with its window on $DISPLAY and times its mode\n"
    "switches from the key to the complete new picture in the window (medians of\n"
    "N rounds, default 3): with the screens drawn ahead (each key MS after the\n"
    "last picture was complete, default 1500), and on demand (each key at once),\n"
    "for every ordered pair of the modes of KEYS (default 1234567, the menu's).\n"
    "Without PICTURE: the benchmark's 12-megapixel photo as a JPEG (4000x3000,\n"
    "quality 90).\n";

constexpr int kTimeoutMs = 15000;
const char* const kErrorFile = "studio-latency-stderr.txt";

struct Options {
  int rounds = 3;
  int think_ms = 1500;
  std::string keys = "1234567";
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
    } else if (arg == "--keys") {
      options.keys = value();
    } else if (arg == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else if (!arg.empty() && arg[0] != '-' && options.picture.empty()) {
      options.picture = arg;
    } else {
      throw std::runtime_error("unknown argument " + arg + "\n" + kUsage);
    }
  }
  std::string sorted = options.keys;
  std::sort(sorted.begin(), sorted.end());
  if (options.rounds < 1 || options.keys.size() < 2 || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    throw std::runtime_error(kUsage);
  if (options.picture.empty())
    options.picture = MadeFromPhoto(BENCH_PICTURE_DIR, 4000, 3000, "photo12.jpg", "cjpeg -quality 90 -outfile FILE PPM",
                                    PICTURE_GENERATOR, RGBCONV_BINARY);
  return options;
}

// The screen of the picture in the mode without a window.
Screen ExpectedScreen(const std::string& picture, char mode) {
  return HeadlessScreen({"-m", std::string(1, mode), picture}, "", std::string("studio-expected-") + mode, kErrorFile);
}

// Looks at the window until it shows the whole screen: a row across the
// middle of the screen, cheap to look at, until it is the new screen's, then
// the whole window. The milliseconds since `start`, or nothing when it never
// does before `deadline`.
std::optional<double> AwaitScreen(DisplayWatch& watch, unsigned long window, const Screen& expected,
                                  Clock::time_point start, Clock::time_point deadline) {
  const std::optional<WindowLook> size = LookAtWindow(watch, window, 0, 0);
  if (!size) return std::nullopt;
  const int middle_row = WindowRowOf(*size, expected, expected.height / 2);
  while (Clock::now() < deadline) {
    const std::optional<WindowLook> band = LookAtWindow(watch, window, middle_row, 1);
    const double at_ms = MsSince(start);
    if (!band) return std::nullopt;
    if (ShowsScreenBesideMessage(*band, expected)) {
      const std::optional<WindowLook> whole = LookAtWindow(watch, window);
      if (whole && ShowsScreenBesideMessage(*whole, expected)) return at_ms;
    }
    std::this_thread::sleep_for(kLookInterval);
  }
  return std::nullopt;
}

// One studio opened in `keys[0]`, then the other keys pressed in turn, each
// `think_ms` after the last screen was complete: the first complete picture
// from the start, then each switch.
std::vector<double> MeasureStudio(DisplayWatch& watch, const std::string& picture,
                                  const std::map<char, Screen>& expected, const std::string& keys, int think_ms) {
  const std::vector<std::string> environment =
      EnvironmentWithout({"RETROVIEW_", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  ForgetEvents(watch);
  ViewerSession viewer = StartViewer(RETROVIEW_BINARY, environment, kErrorFile, {"-m", keys.substr(0, 1), picture});
  const Clock::time_point opened = Clock::now();
  const std::optional<unsigned long> window = AwaitMappedWindow(watch, opened + std::chrono::milliseconds(kTimeoutMs));
  if (!window) throw std::runtime_error("no window appeared; the viewer said: " + ErrorOutput(kErrorFile));
  const std::optional<double> first =
      AwaitScreen(watch, *window, expected.at(keys[0]), opened, opened + std::chrono::milliseconds(kTimeoutMs));
  if (!first) throw std::runtime_error(std::string("the window never showed mode ") + keys[0]);
  std::vector<double> times{*first};
  for (size_t i = 1; i < keys.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(think_ms));
    const Clock::time_point start = Clock::now();
    SendKey(watch, *window, keys.substr(i, 1).c_str());
    const std::optional<double> shown =
        AwaitScreen(watch, *window, expected.at(keys[i]), start, start + std::chrono::milliseconds(kTimeoutMs));
    if (!shown)
      throw std::runtime_error(std::string("key ") + keys[i] + " after " + keys[i - 1] +
                               ": the window never showed the whole picture");
    times.push_back(*shown);
  }
  SendKey(watch, *window, "Escape");
  if (EndSession(viewer, kTimeoutMs) != 0)
    throw std::runtime_error("the studio did not end well: " + ErrorOutput(kErrorFile));
  return times;
}

// The orders of the keys that the on-demand studios press: for each step s
// from 1 that the number of keys is coprime to, one from the first key and
// one from the second.
std::vector<std::string> OnDemandOrders(const std::string& keys) {
  const size_t n = keys.size();
  std::vector<std::string> orders;
  for (size_t step = 1; step < n; ++step) {
    if (std::gcd(step, n) != 1) continue;
    for (size_t from = 0; from < std::min<size_t>(n, 2); ++from) {
      std::string order;
      for (size_t k = 0; k < n; ++k) order += keys[(from + k * step) % n];
      orders.push_back(order);
    }
  }
  return orders;
}

using Pair = std::pair<char, char>;

void PrintDrawnAhead(const std::vector<std::vector<double>>& rounds, const Options& options) {
  std::cout << "#### Drawn ahead (each key " << options.think_ms
            << " ms after the last picture was complete)\n\n| switch | complete picture ms | IQR % |\n|---|--:|--:|\n";
  for (size_t i = 0; i < options.keys.size(); ++i) {
    std::vector<double> times;
    for (const std::vector<double>& round : rounds) times.push_back(round[i]);
    const std::string what = i == 0 ? std::string("start to ") + options.keys[0]
                                    : std::string(1, options.keys[i - 1]) + " to " + options.keys[i];
    std::cout << "| " << what << " | " << Significant(Median(times)) << " | " << Fixed(100 * RelativeSpread(times), 0)
              << " |\n";
  }
  std::cout << "\n";
}

void PrintOnDemand(const std::map<Pair, std::vector<double>>& pairs, const std::vector<double>& starts,
                   const Options& options) {
  std::cout << "#### On demand (each key the moment the last picture was complete), median ms from the row's mode "
               "to the column's\n\n| from \\ to |";
  for (const char key : options.keys) std::cout << " " << key << " |";
  std::cout << "\n|---|";
  for (size_t i = 0; i < options.keys.size(); ++i) std::cout << "--:|";
  std::cout << "\n";
  double worst = 0;
  Pair worst_pair{};
  size_t covered = 0;
  for (const char from : options.keys) {
    std::cout << "| " << from << " |";
    for (const char to : options.keys) {
      const auto found = pairs.find({from, to});
      if (found == pairs.end()) {
        std::cout << " |";
        continue;
      }
      ++covered;
      const double median = Median(found->second);
      if (median > worst) {
        worst = median;
        worst_pair = found->first;
      }
      std::cout << " " << Significant(median) << " |";
    }
    std::cout << "\n";
  }
  const size_t n = options.keys.size();
  std::cout << "\n"
            << covered << " of the " << n * (n - 1) << " pairs; the slowest " << worst_pair.first << " to "
            << worst_pair.second << ", " << Significant(worst)
            << " ms. The first picture from the start: " << Significant(Median(starts)) << " ms (median of "
            << starts.size() << " studios).\n\n";
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::filesystem::path picture = std::filesystem::absolute(options.picture);
  if (chdir(picture.parent_path().c_str()) != 0)
    throw std::runtime_error("cannot enter " + picture.parent_path().string());
  const std::string name = picture.filename().string();
  std::map<char, Screen> expected;
  for (const char key : options.keys) expected[key] = ExpectedScreen(name, key);

  DisplayWatchHandle watch = WatchDisplay();
  std::vector<std::vector<double>> drawn_ahead;
  std::map<Pair, std::vector<double>> on_demand;
  std::vector<double> starts;
  for (int round = 0; round < options.rounds; ++round) {
    drawn_ahead.push_back(MeasureStudio(*watch, name, expected, options.keys, options.think_ms));
    for (const std::string& order : OnDemandOrders(options.keys)) {
      const std::vector<double> times = MeasureStudio(*watch, name, expected, order, 0);
      starts.push_back(times[0]);
      for (size_t i = 1; i < order.size(); ++i) on_demand[{order[i - 1], order[i]}].push_back(times[i]);
    }
  }
  std::filesystem::remove(kErrorFile);
  std::cout << "### Studio mode switch, " << name << "\n\n";
  PrintDrawnAhead(drawn_ahead, options);
  PrintOnDemand(on_demand, starts, options);
  std::cout << options.rounds
            << " rounds, each studio a studio of its own. IQR: the spread of the middle half, in per cent of the "
               "median. A look at the window shows what the display server had when it took it, so each time is "
               "late by up to a look (about a millisecond apart).\n";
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
