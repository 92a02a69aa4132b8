// How the palette roads end when the file fails them: at the first open, in
// the counting pass, at the second open, in the drawing pass; when the
// graphics library did not come up; and with the picture on standard input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "palette_screen_model.h"
#include "support/patience.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

constexpr PaletteRoadKind kRoads[] = {kRoad256, kRoadEga, kRoadVga};

// Another picture of the same size, for a file that changes between the passes.
std::array<uint8_t, 3> Other(int x, int y) {
  return {static_cast<uint8_t>(255 - x * 9), static_cast<uint8_t>(y * 20), static_cast<uint8_t>(x * y)};
}
constexpr int kWidth = 24, kHeight = 10;

std::string Keys(const PaletteRoadKind& road, const std::string& name) { return name + "\n" + road.key + "\n"; }

TEST(PaletteRoadFailure, FileThatCannotBeOpenedIsReportedBeforeAnyAnalysis) {
  const std::string dir = ScratchDir();
  std::filesystem::create_directory(dir + "/folder");
  for (const PaletteRoadKind& road : kRoads)
    for (const std::string name : {"missing.rgb", "folder"}) {
      SCOPED_TRACE(std::string("key ") + road.key + ", " + name);
      const RunResult run = RunDialogue(dir, Keys(road, name) + "\n");
      EXPECT_EQ(run.exit_status, 0);
      EXPECT_EQ(run.out, MenuTranscript() + "Das File " + name + " existiert nicht oder kann nicht geladen werden !\n");
      EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
    }
}

TEST(PaletteRoadFailure, ShortFileStopsTheCountingPassInTextMode) {
  const std::string dir = ScratchDir();
  struct Case {
    std::string bytes;
    std::string tail;
  };
  const std::string full = RgbFileBytes(kWidth, kHeight, Varied);
  const Case cases[] = {
      // The header is read before the analysis lines are written.
      {full.substr(0, 1), "Runtime error 100 at 0001:0020.\n"},
      {full.substr(0, 3), "Runtime error 100 at 0001:0024.\n"},
      {full.substr(0, 4), "\nAnalysiere das Bild ...\nRuntime error 100 at 0001:0030.\n"},
      {full.substr(0, full.size() - 1), "\nAnalysiere das Bild ...\nRuntime error 100 at 0001:0030.\n"},
  };
  for (const PaletteRoadKind& road : kRoads)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("key ") + road.key + ", " + std::to_string(c.bytes.size()) + " bytes");
      WriteFile(dir + "/short.rgb", c.bytes);
      const RunResult run = RunDialogue(dir, Keys(road, "short.rgb"));
      EXPECT_EQ(run.exit_status, 100);
      EXPECT_EQ(run.out, MenuTranscript() + c.tail);
      EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
    }
}

// A named pipe stands in for a file that changes between the two passes:
// the test writes the first pass's bytes itself and so knows when the
// viewer is between the passes.
class FileChangedBetweenPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir();
    path_ = dir_ + "/pic.rgb";
    signal(SIGPIPE, SIG_IGN);  // the viewer may stop reading early
  }
  void TearDown() override {
    if (writer_.joinable()) writer_.join();
  }

  // A fresh pipe under the name, for the next run.
  void MakePipe() const {
    std::filesystem::remove(path_);
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  }

  // Opens the pipe for writing once the viewer has opened it for reading.
  int OpenWhenRead() const {
    int fd = -1;
    WaitUntil([&] {
      fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return fd >= 0 || errno != ENXIO;
    });
    if (fd >= 0) fcntl(fd, F_SETFL, 0);
    return fd;
  }

  static void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Serves the first pass, and before its last byte takes the name away:
  // then, when `second` is given, puts a new pipe under the name and serves
  // the second pass from it.
  void Serve(const std::string& first, const std::optional<std::string>& second) {
    writer_ = std::thread([this, first, second] {
      const int fd = OpenWhenRead();
      if (fd < 0) return;
      WriteAll(fd, std::string_view(first).substr(0, first.size() - 1));
      unlink(path_.c_str());
      if (second) mkfifo(path_.c_str(), 0600);
      WriteAll(fd, std::string_view(first).substr(first.size() - 1));
      close(fd);
      if (!second) return;
      const int second_fd = OpenWhenRead();
      if (second_fd < 0) return;
      WriteAll(second_fd, *second);
      close(second_fd);
    });
  }

  std::string dir_, path_;
  std::thread writer_;
};

TEST_F(FileChangedBetweenPasses, FileGoneAtTheSecondOpenIsARunTimeErrorInTextMode) {
  for (const PaletteRoadKind& road : {kRoad256, kRoadEga}) {
    SCOPED_TRACE(std::string("key ") + road.key);
    ASSERT_NO_FATAL_FAILURE(MakePipe());
    Serve(RgbFileBytes(kWidth, kHeight, Varied), std::nullopt);
    const RunResult run = RunDialogue(dir_, Keys(road, "pic.rgb"));
    writer_.join();
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, AnalysisTranscript() + "Runtime error 002 at 0001:0010.\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/shot.png"));
  }
}

TEST_F(FileChangedBetweenPasses, FileShortInTheDrawingPassStopsInGraphicsWithTheRowsSoFar) {
  // The second pass finds another picture of the same size with 6 complete
  // rows and part of the 7th: its rows are drawn in the first picture's
  // palette until the read runs short.
  constexpr int kCompleteRows = 6;
  for (const PaletteRoadKind& road : {kRoad256, kRoadVga}) {
    SCOPED_TRACE(std::string("key ") + road.key);
    ASSERT_NO_FATAL_FAILURE(MakePipe());
    std::string second = RgbFileBytes(kWidth, kHeight, Other, kCompleteRows + 1);
    second.resize(second.size() - 5);
    Serve(RgbFileBytes(kWidth, kHeight, Varied), second);
    const RunResult run = RunDialogue(dir_, Keys(road, "pic.rgb"));
    writer_.join();
    EXPECT_EQ(run.exit_status, 100);
    EXPECT_EQ(run.out, AnalysisTranscript() + "Runtime error 100 at 0001:0030.\n");
    const IndexedPng shot = ReadIndexedPng(dir_ + "/shot.png");
    const std::vector<Cell> list = PopularCells(road, Varied, kWidth, kHeight);
    EXPECT_TRUE(ScreenFormatAndPalette(shot, road, list));
    EXPECT_TRUE(ScreenMatches(shot, ExpectedPaletteScreen(road, list, Other, kWidth, kCompleteRows), dir_));
    std::filesystem::remove(dir_ + "/shot.png");
  }
}

TEST(PaletteRoadFailure, SixteenColorsWithoutAGraphicsAdapterStopAtTheFirstPixel) {
  const std::string dir = ScratchDir();
  const std::map<std::string, std::optional<std::string>> no_adapter = {{"RETROVIEW_ADAPTER", "none"}};
  WriteFile(dir + "/pic.rgb", RgbFileBytes(kWidth, kHeight, Varied));
  WriteFile(dir + "/empty.rgb", RgbFileBytes(kWidth, 0, Varied));
  for (const PaletteRoadKind& road : {kRoadEga, kRoadVga}) {
    SCOPED_TRACE(std::string("key ") + road.key);
    const RunResult run = RunDialogue(dir, Keys(road, "pic.rgb"), no_adapter);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, AnalysisTranscript() + "BGI Error: Graphics not initialized (use InitGraph)\n");
    // Without a pixel to draw the road ends normally.
    const RunResult empty = RunDialogue(dir, Keys(road, "empty.rgb") + "\n", no_adapter);
    EXPECT_EQ(empty.exit_status, 0);
    EXPECT_EQ(empty.out, AnalysisTranscript());
  }
  // The 256-colour road draws through the BIOS, which drops what it cannot show.
  const RunResult run = RunDialogue(dir, Keys(kRoad256, "pic.rgb") + "\n", no_adapter);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, AnalysisTranscript());
  EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
}

TEST(PaletteRoadFailure, EmptyNameCountsStandardInputAndDrawsWhatFollowsIt) {
  const std::string dir = ScratchDir();
  const std::string picture = RgbFileBytes(kWidth, kHeight, Varied);
  for (const PaletteRoadKind& road : kRoads) {
    SCOPED_TRACE(std::string("key ") + road.key);
    // The second pass goes on where the first stopped: at the end.
    const RunResult run = RunDialogue(dir, std::string("\n") + road.key + picture);
    EXPECT_EQ(run.exit_status, 100);
    EXPECT_EQ(run.out, AnalysisTranscript() + "Runtime error 100 at 0001:0020.\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
  }
  // A second picture after the first is what the drawing pass shows, in the
  // first one's colours.
  const RunResult run =
      RunDialogue(dir, std::string("\n") + kRoad256.key + picture + RgbFileBytes(kWidth, kHeight, Other) + "\n");
  ASSERT_EQ(run.exit_status, 0) << run.out;
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  const std::vector<Cell> list = PopularCells(kRoad256, Varied, kWidth, kHeight);
  EXPECT_TRUE(ScreenFormatAndPalette(shot, kRoad256, list));
  EXPECT_TRUE(ScreenMatches(shot, ExpectedPaletteScreen(kRoad256, list, Other, kWidth, kHeight), dir));
}

}  // namespace
}  // namespace retroview::testing
