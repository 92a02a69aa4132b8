// run_bench: the viewer's whole runs, headless, beside the floors (programs
// that only read the file) and the peers installed here, in alternated
// rounds on the same pictures; prints a Markdown table per picture.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "runner/environment.h"
#include "runner/pictures.h"
#include "runner/report.h"

namespace retroview::bench {
namespace {

constexpr const char* kUsage =
    "Usage: run_bench [--rounds N] [--sizes WxH,...] [--quick]\n"
    "Times the viewer's dialogue headless with every menu key on each benchmark\n"
    "picture, alternated with the floors and the installed peers, and prints the\n"
    "medians as Markdown tables.\n"
    "\n"
    "  --rounds N       timed rounds after one warm-up round (default 7)\n"
    "  --sizes LIST     only these pictures: 800x32767, 4000x3000, 640x480,\n"
    "                   320x200, 1x1 (default all)\n"
    "  --quick          3 rounds on 800x32767, 640x480 and 1x1, and no peer\n"
    "                   whose warm-up run took longer than a second\n"
    "  --pictures DIR   where the pictures are drawn and kept\n";

// An empty `sizes` stands for all pictures, which also lets ParseOptions tell whether --quick may
// fill in its own list.
struct Options {
  int rounds = 7;
  std::string sizes;
  bool quick = false;
  std::string picture_dir = BENCH_PICTURE_DIR;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  bool rounds_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the option and moves `i` onto it, so the loop's own step then
    // passes over the value instead of reading it as an option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--rounds") {
      // Text that is no number makes stoi throw, which ends in main's handler like the other usage
      // errors.
      options.rounds = std::stoi(value());
      rounds_given = true;
      if (options.rounds < 1) throw std::runtime_error("--rounds needs at least 1");
    } else if (arg == "--sizes") {
      options.sizes = value();
    } else if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--pictures") {
      options.picture_dir = value();
    } else if (arg == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      throw std::runtime_error("unknown option " + arg + "\n" + kUsage);
    }
  }
  // Applied after the loop so that the order of options does not matter and explicit values win:
  // "--quick --rounds 5" keeps 5 rounds but still takes the short list of sizes.
  if (options.quick && !rounds_given) options.rounds = 3;
  if (options.quick && options.sizes.empty()) options.sizes = "800x32767,640x480,1x1";
  return options;
}

// A file that cannot be opened gives an empty line, which WarmUp treats as nothing to add to the
// reason.
std::string FirstLine(const std::string& path) {
  std::string line;
  std::getline(std::ifstream(path), line);
  return line;
}

// One untimed run of each (the files are then in the page cache, and the
// programs' libraries too); a failing floor or viewer run ends the benchmark,
// a failing peer is left out with its reason.
void WarmUp(std::vector<Measurement>& measurements, const Options& options) {
  // A relative name, so it lands in the picture directory that Run has entered; each run's message
  // is read before the next contender starts.
  const std::string errors = "warm-up-stderr.txt";
  for (Measurement& m : measurements) {
    const TimedResult result = RunTimed(m.contender.job, errors);
    if (!result.succeeded) {
      const std::string why = result.failure + (FirstLine(errors).empty() ? "" : ": " + FirstLine(errors));
      if (m.contender.role != Role::peer) throw std::runtime_error(m.contender.label + " failed: " + why);
      // A non-empty `dropped` is both the reason and the mark by which TimeRounds passes the
      // contender over.
      m.dropped = why;
    } else if (options.quick && m.contender.role == Role::peer && result.wall_ms > 1000) {
      m.dropped = "skipped by --quick (" + std::to_string(static_cast<int>(result.wall_ms)) + " ms a run)";
    }
  }
  std::filesystem::remove(errors);
}

// Round r runs every contender once, starting one further along than round
// r - 1, so that none is always the one right after a given other.
void TimeRounds(std::vector<Measurement>& measurements, int rounds, const std::string& name) {
  const size_t count = measurements.size();
  const bool show_progress = isatty(STDERR_FILENO) != 0;
  for (int round = 0; round < rounds; ++round) {
    if (show_progress) std::cerr << "\r" << name << ": round " << round + 1 << " of " << rounds << std::flush;
    for (size_t i = 0; i < count; ++i) {
      // With three contenders, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0,
      // 1. Dropped ones keep their place in the count, so the rotation stays the same for the
      // rest.
      Measurement& m = measurements[(i + static_cast<size_t>(round)) % count];
      if (!m.dropped.empty()) continue;
      const TimedResult result = RunTimed(m.contender.job);
      // Stricter than the warm-up: here a failing peer ends the benchmark too, since it has
      // already shown that it can run.
      if (!result.succeeded) throw std::runtime_error(m.contender.label + " failed: " + result.failure);
      m.samples.push_back(result);
    }
  }
  // Returns to the line's start and erases it, so the progress text does not linger on the
  // terminal.
  if (show_progress) std::cerr << "\r\033[K" << std::flush;
}

int Run(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const std::vector<BenchPicture> pictures = options.sizes.empty() ? AllPictures() : PicturesOfSizes(options.sizes);
  const PeerSet peers = FindPeers(IMAGEMAGICK_POLICY_DIR);
  const std::vector<std::string> environment = HeadlessEnvironment();
  const std::vector<std::string> floors = {FLOOR_STDIO_ROWS, FLOOR_READ_BUFFER, FLOOR_MMAP_ROWS};

  std::cout << "Measured " << MachineLine() << ".\n\n"
            << "Wall time from start to exit and peak RSS (of the largest process of a pipeline) are medians of "
            << options.rounds << " alternated rounds after a warm-up round; every output goes to /dev/null. "
            << "IQR: the spread of the middle half of the times, in per cent of the median. A column \"/ X\" is "
               "the key's median divided by X's: below 1 the viewer is faster.\n\n";
  for (const std::string& missing : peers.missing) std::cout << "Not installed, left out: " << missing << ".\n\n";

  std::filesystem::create_directories(options.picture_dir);
  // Must come before the loop: EnsurePicture is given "." as its directory and returns bare file
  // names, which file_size below opens relative to the current directory.
  if (chdir(options.picture_dir.c_str()) != 0) throw std::runtime_error("cannot enter " + options.picture_dir);
  for (const BenchPicture& picture : pictures) {
    const PictureFiles files = EnsurePicture(picture, ".", PICTURE_GENERATOR, RGBCONV_BINARY, NeedsPng(peers));
    PictureReport report{picture, static_cast<long long>(std::filesystem::file_size(files.rgb)), options.rounds, {}};
    for (Contender& contender : ContendersFor(files, RETROVIEW_BINARY, floors, peers, environment))
      report.measurements.push_back({std::move(contender), {}, ""});
    // Compares addresses, which works because the loop takes references into `pictures`; the
    // commands are thus printed for the first picture only.
    if (&picture == &pictures.front()) PrintCommands(std::cout, report.measurements);
    // The warm-up has to precede the timed rounds, because it decides which peers are dropped.
    WarmUp(report.measurements, options);
    TimeRounds(report.measurements, options.rounds, picture.Name());
    PrintPictureTable(std::cout, report);
    if (picture.width == 1 && picture.height == 1) PrintSinglePixelLine(std::cout, report);
    // The display modes are compared on this one picture, as a separate report with its own
    // warm-up and rounds, so they do not mix with the contenders above.
    if (picture.width == 640 && picture.height == 480 && picture.kind == "photo") {
      PictureReport modes{picture, report.file_bytes, options.rounds, {}};
      for (Contender& contender : ModeContendersFor(files, RETROVIEW_BINARY, environment))
        modes.measurements.push_back({std::move(contender), {}, ""});
      WarmUp(modes.measurements, options);
      TimeRounds(modes.measurements, options.rounds, picture.Name() + " modes");
      PrintModeTable(std::cout, modes);
    }
    // Pushes out each picture's tables as soon as they are done, since the next picture may take
    // long.
    std::cout << std::flush;
  }
  std::cout << "Load average at the end: " << LoadAverage() << ".\n\n";
  return 0;
}

}  // namespace
}  // namespace retroview::bench

// Errors thrown anywhere in the run arrive here and become one message and exit status 1.
int main(int argc, char** argv) {
  try {
    return retroview::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "run_bench: " << error.what() << "\n";
    return 1;
  }
}
