// terminal_latency: the time a mode switch takes in the terminal studio
// (`retroview --terminal auto -m 5 PICTURE` on a pseudo-terminal), from the
// mode's key to the last byte of the new image (its closing ESC \) read on
// the terminal's side. This program is the terminal: it answers the studio's
// questions as a sixel terminal (a VT340's device attributes) or as a kitty
// terminal (the graphics query's OK) does, with a cell of 10 x 20 pixels on
// 192 x 54 cells (a full-HD screen), so that the 640x480 screens are drawn
// in blocks of 2 x 2.
//
// Each round is a studio of its own, opened in mode 5; then 7 and 0 are
// modes it shows for the first time (the picture fitted anew for 320x200,
// then for the 640x480 of 256 colours), 5 and 7 again modes it has shown
// and keeps. The studio draws the other modes ahead while it waits for a
// key, so 7 is typed as soon as the first image has been read, before it
// can have (a first visit in full), and 0 a while later, as a person would
// (a first visit that may find it drawn). Rounds alternate between the two
// protocols.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runner/environment.h"
#include "runner/number_format.h"
#include "runner/pictures.h"
#include "runner/statistics.h"

namespace retroview::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "Usage: terminal_latency [--rounds N] [--think-ms MS] [--ansi-lines N | PICTURE]\n"
    "Opens PICTURE in the terminal studio in mode 5 on a pseudo-terminal that\n"
    "answers as a sixel or a kitty terminal, and times the mode switches from\n"
    "the key to the whole new image read (medians of N rounds of each protocol,\n"
    "alternated; default 9; the first key sent at once, the others MS = 200 ms\n"
    "after the last image).\n"
    "Without PICTURE: the benchmark's 640x480 photo as a PNG; with --ansi-lines N,\n"
    "ANSI art of N lines of 80 cells (its first screen the first image).\n";

constexpr int kTimeoutMs = 15000;
constexpr double kTargetMs = 100;
constexpr unsigned short kColumns = 192, kRows = 54, kCellWidth = 10, kCellHeight = 20;
constexpr char kFirstMode = '5';

// The keys pressed one after the other: whether the studio has shown the
// mode before in the round, and whether the key waits the think time after
// the last image or follows it at once.
struct Switch {
  char key;
  bool cached;
  bool at_once;
};
constexpr Switch kSwitches[] = {{'7', false, true}, {'0', false, false}, {'5', true, false}, {'7', true, false}};

enum class Protocol { sixel, kitty };
const char* NameOf(Protocol protocol) { return protocol == Protocol::sixel ? "sixel" : "kitty"; }

struct Options {
  int rounds = 9;
  int think_ms = 200;
  int ansi_lines = 0;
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
    } else if (arg == "--ansi-lines") {
      options.ansi_lines = std::stoi(value());
    } else if (arg == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else if (!arg.empty() && arg[0] != '-' && options.picture.empty()) {
      options.picture = arg;
    } else {
      throw std::runtime_error("unknown argument " + arg + "\n" + kUsage);
    }
  }
  if (options.rounds < 1 || options.think_ms < 0) throw std::runtime_error(kUsage);
  if (options.ansi_lines > 0 && options.picture.empty()) {
    std::filesystem::create_directories(BENCH_PICTURE_DIR);
    options.picture = std::string(BENCH_PICTURE_DIR) + "/art-" + std::to_string(options.ansi_lines) + "-lines.ans";
    std::ofstream(options.picture, std::ios::binary) << TallAnsiArt(options.ansi_lines);
  }
  if (options.picture.empty()) {
    const BenchPicture photo{"photo", 640, 480};
    options.picture = std::string(BENCH_PICTURE_DIR) + "/" +
                      EnsurePicture(photo, BENCH_PICTURE_DIR, PICTURE_GENERATOR, RGBCONV_BINARY, true).png;
  }
  return options;
}

// The answers of the terminal to the studio's questions: the graphics query
// (kitty's only), the cell and the window in pixels, the device attributes
// (with 4, sixel, for the sixel terminal).
std::string Answers(Protocol protocol) {
  std::string answers;
  if (protocol == Protocol::kitty) answers += "\x1b_Gi=31;OK\x1b\\";
  answers += "\x1b[6;" + std::to_string(kCellHeight) + ";" + std::to_string(kCellWidth) + "t";
  answers += "\x1b[4;" + std::to_string(kRows * kCellHeight) + ";" + std::to_string(kColumns * kCellWidth) + "t";
  answers += protocol == Protocol::sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
  return answers;
}

// Where the first whole image after `from` ends in what the studio wrote
// (one past its last ESC \), if it has all been read: a sixel image from
// ESC P to ESC \, a kitty image from its first escape (a=T) to the ESC \ of
// its last chunk (m=0).
std::optional<size_t> ImageEnd(std::string_view shown, size_t from, Protocol protocol) {
  const size_t start = shown.find(protocol == Protocol::sixel ? "\x1bP" : "\x1b_Ga=T", from);
  if (start == std::string_view::npos) return std::nullopt;
  size_t last = start;
  if (protocol == Protocol::kitty) {
    last = shown.find("m=0;", start);
    if (last == std::string_view::npos) return std::nullopt;
  }
  const size_t end = shown.find("\x1b\\", last);
  if (end == std::string_view::npos) return std::nullopt;
  return end + 2;
}

// The studio on a pseudo-terminal of its own.
class StudioOnPty {
 public:
  StudioOnPty(const std::string& picture, const std::string& error_path) {
    std::vector<std::string> environment = EnvironmentWithout({"RETROVIEW_"});
    environment.push_back("RETROVIEW_DISPLAY=none");
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {RETROVIEW_BINARY, "--terminal", "auto", "-m", std::string(1, kFirstMode), picture};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error_fd = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (error_fd < 0) throw std::runtime_error("cannot create " + error_path);
    winsize size{kRows, kColumns, 0, 0};
    pid_ = forkpty(&master_fd_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      dup2(error_fd, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(error_fd);
  }
  ~StudioOnPty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_fd_ >= 0) close(master_fd_);
  }
  StudioOnPty(const StudioOnPty&) = delete;
  StudioOnPty& operator=(const StudioOnPty&) = delete;

  const std::string& Shown() const { return shown_; }

  // Reads what the studio writes until `done` says so (true) or the time is
  // up or the studio's side is closed (false).
  template <typename Done>
  bool ReadUntil(Done done, Clock::time_point deadline) {
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd ready{master_fd_, POLLIN, 0};
      const int polled = poll(&ready, 1, static_cast<int>(left));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return false;
      char buffer[65536];
      const ssize_t n = read(master_fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      shown_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  void Type(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(master_fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("the studio's terminal takes no keys");
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Reads on until the studio has ended; its exit status, or -1.
  int End(Clock::time_point deadline) {
    ReadUntil([] { return false; }, deadline);  // until its side is closed
    int status = 0;
    while (Clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int master_fd_ = -1;
  std::string shown_;
};

struct Sample {
  double ms = 0;
  size_t bytes = 0;  // of the image
};

const char* const kErrorFile = "terminal-latency-stderr.txt";

std::string ErrorOutput() {
  std::string text;
  if (FILE* file = std::fopen(kErrorFile, "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// Reads until the next whole image, from `from` on; its size and the time
// since `start` at its last byte.
Sample AwaitImage(StudioOnPty& studio, size_t from, Protocol protocol, Clock::time_point start,
                  const std::string& what) {
  std::optional<size_t> end;
  const bool read = studio.ReadUntil([&] { return (end = ImageEnd(studio.Shown(), from, protocol)).has_value(); },
                                     start + std::chrono::milliseconds(kTimeoutMs));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!read)
    throw std::runtime_error(what + ": no whole " + NameOf(protocol) + " image; the viewer said: " + ErrorOutput());
  const size_t image_start = studio.Shown().find(protocol == Protocol::sixel ? "\x1bP" : "\x1b_Ga=T", from);
  return {ms, *end - image_start};
}

// One studio: its first image from the start, then each switch.
std::vector<Sample> MeasureRound(const std::string& picture, Protocol protocol, int think_ms) {
  const Clock::time_point opened = Clock::now();
  StudioOnPty studio(picture, kErrorFile);
  // The questions end with the device attributes', which every terminal
  // answers; the answers go back at once, as a local terminal's do.
  if (!studio.ReadUntil([&] { return studio.Shown().find("\x1b[c") != std::string::npos; },
                        opened + std::chrono::milliseconds(kTimeoutMs)))
    throw std::runtime_error("the studio asked the terminal nothing; it said: " + ErrorOutput());
  studio.Type(Answers(protocol));
  if (protocol == Protocol::sixel) {
    // Then, on its own screen, how large an image may be: no limit said.
    if (!studio.ReadUntil([&] { return studio.Shown().find("\x1b[?2;1;0S\x1b[c") != std::string::npos; },
                          opened + std::chrono::milliseconds(kTimeoutMs)))
      throw std::runtime_error("the studio did not ask for the largest image; it said: " + ErrorOutput());
    studio.Type("\x1b[?63;1;2;4;6;9;15;22c");
  }
  std::vector<Sample> samples{AwaitImage(studio, 0, protocol, opened, "the first image")};
  for (const Switch& step : kSwitches) {
    // The title line follows the image; a person presses the next key later.
    if (!step.at_once) std::this_thread::sleep_for(std::chrono::milliseconds(think_ms));
    studio.ReadUntil([] { return false; }, Clock::now());  // what came meanwhile
    const size_t from = studio.Shown().size();
    const Clock::time_point start = Clock::now();
    studio.Type(std::string(1, step.key));
    samples.push_back(AwaitImage(studio, from, protocol, start, std::string("key ") + step.key));
  }
  studio.Type("q");
  if (studio.End(Clock::now() + std::chrono::milliseconds(kTimeoutMs)) != 0)
    throw std::runtime_error("the studio did not end well: " + ErrorOutput());
  return samples;
}

void PrintTable(const std::vector<std::vector<Sample>>& sixel, const std::vector<std::vector<Sample>>& kitty,
                const Options& options) {
  std::cout << "| switch | visit | sixel ms | IQR % | sixel bytes | kitty ms | IQR % | kitty bytes | under "
            << kTargetMs << " ms |\n|---|---|--:|--:|--:|--:|--:|--:|:-:|\n";
  char from = kFirstMode;
  for (size_t i = 0; i <= std::size(kSwitches); ++i) {
    const auto column = [&](const std::vector<std::vector<Sample>>& rounds) {
      std::vector<double> ms, bytes;
      for (const std::vector<Sample>& round : rounds) {
        ms.push_back(round[i].ms);
        bytes.push_back(static_cast<double>(round[i].bytes));
      }
      return std::vector<double>{Median(ms), RelativeSpread(ms), Median(bytes)};
    };
    const std::vector<double> s = column(sixel), k = column(kitty);
    const bool first_row = i == 0;
    const std::string what =
        first_row ? std::string("start to ") + kFirstMode : std::string(1, from) + " to " + kSwitches[i - 1].key;
    const std::string visit = first_row                  ? ""
                              : kSwitches[i - 1].cached  ? "cached"
                              : kSwitches[i - 1].at_once ? "first, at once"
                                                         : "first";
    std::cout << "| " << what << " | " << visit << " | " << Significant(s[0]) << " | " << Fixed(100 * s[1], 0) << " | "
              << Fixed(s[2], 0) << " | " << Significant(k[0]) << " | " << Fixed(100 * k[1], 0) << " | "
              << Fixed(k[2], 0) << " | "
              << (first_row                              ? ""
                  : s[0] < kTargetMs && k[0] < kTargetMs ? "yes"
                                                         : "no")
              << " |\n";
    if (!first_row) from = kSwitches[i - 1].key;
  }
  std::cout << "\nMedians of " << options.rounds << " rounds of each protocol, alternated, each a studio of its own "
            << "on a pseudo-terminal of " << kColumns << "x" << kRows << " cells of " << kCellWidth << "x"
            << kCellHeight << " pixels; the first row from the viewer's start to its first image read whole; each key "
            << "sent " << options.think_ms
            << " ms after the last image (at once: as soon as it was read), the clock stopped at the new image's "
               "last byte read. first: a mode the studio shows for the first time (at once: before it can have "
               "drawn it ahead); cached: one it has shown before. IQR: the spread of the middle half, in per cent "
               "of the median.\n";
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::filesystem::path picture = std::filesystem::absolute(options.picture);
  if (chdir(picture.parent_path().c_str()) != 0)
    throw std::runtime_error("cannot enter " + picture.parent_path().string());
  const std::string name = picture.filename().string();
  std::vector<std::vector<Sample>> sixel, kitty;
  // A warm-up round of each, then the rounds alternated.
  MeasureRound(name, Protocol::sixel, options.think_ms);
  MeasureRound(name, Protocol::kitty, options.think_ms);
  for (int round = 0; round < options.rounds; ++round) {
    const bool sixel_first = round % 2 == 0;
    (sixel_first ? sixel : kitty)
        .push_back(MeasureRound(name, sixel_first ? Protocol::sixel : Protocol::kitty, options.think_ms));
    (sixel_first ? kitty : sixel)
        .push_back(MeasureRound(name, sixel_first ? Protocol::kitty : Protocol::sixel, options.think_ms));
  }
  std::filesystem::remove(kErrorFile);
  std::cout << "### Terminal studio mode switch, " << name << "\n\n";
  PrintTable(sixel, kitty, options);
  return 0;
}

}  // namespace
}  // namespace retroview::bench

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  try {
    return retroview::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "terminal_latency: " << error.what() << "\n";
    return 1;
  }
}
