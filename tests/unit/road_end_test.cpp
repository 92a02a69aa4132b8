// A road run alone: it ends with a value and says nothing itself, and its
// picture may come from the machine's files or from memory alike.
#include "control/roads/road.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/mode_choice.h"
#include "display/bgi_drivers.h"
#include "support/in_process_pc.h"
#include "support/rgb_fixture.h"

namespace retroview::testing {
namespace {

// Registers all three driver images, so a test can switch between the roads' modes by changing the
// key alone. The registrations use EXPECT because ASSERT cannot be used in a function that returns
// a value. ModeOfKey's result is dereferenced unchecked, so key must name a mode.
std::unique_ptr<Viewer> ViewerInMode(Pc& pc, char key) {
  auto viewer = std::make_unique<Viewer>(pc);
  EXPECT_GE(RegisterBGIdriver(viewer->graph, kCgaDriverImage), 0);
  EXPECT_GE(RegisterBGIdriver(viewer->graph, kEgaVgaDriverImage), 0);
  EXPECT_GE(RegisterBGIdriver(viewer->graph, kHercDriverImage), 0);
  viewer->choice = ChoiceOfMode(*ModeOfKey(key));
  return viewer;
}

// One mode of each road.
constexpr char kRoadKeys[] = {'2', '5', '7'};

// Runs every case on every road: two files that cannot be opened, then three that open but end
// inside the rows, the width or the height.
TEST(RunRoad, EndsShortAsAValueWithTheErrorAndItsSite) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/rows.rgb", RgbFileBytes(8, 8, Varied, 3));
  WriteFile(dir + "/width.rgb", std::string("\x08", 1));
  // The length is passed because the literal holds a zero byte: without it the string would stop
  // after one byte and repeat the width case. The bytes 08 00 are a whole width of 8, low byte
  // first, and the last 08 is half a height.
  WriteFile(dir + "/height.rgb", std::string("\x08\x00\x08", 3));
  struct Case {
    const char* file;
    ProgramEnd::Kind kind;
    DosError error;
    ErrorSite site;
  };
  for (const Case& c : {
           Case{"missing.rgb", ProgramEnd::Kind::open_failed, DosError::file_not_found, {}},
           Case{"", ProgramEnd::Kind::open_failed, DosError::access_denied, {}},  // the folder itself
           Case{"rows.rgb", ProgramEnd::Kind::run_error, DosError::disk_read_error, ErrorSite::image_row},
           Case{"width.rgb", ProgramEnd::Kind::run_error, DosError::disk_read_error, ErrorSite::image_header_width},
           Case{"height.rgb", ProgramEnd::Kind::run_error, DosError::disk_read_error, ErrorSite::image_header_height},
       }) {
    for (char key : kRoadKeys) {
      SCOPED_TRACE(std::string(c.file) + " in mode " + key);
      // A new machine for every run, so screen state or output left by one case cannot reach the
      // next.
      InProcessPc machine("");
      const auto viewer = ViewerInMode(machine.pc, key);
      viewer->image.ImageFile = dir + "/" + c.file;
      const ProgramEnd end = RunRoad(*viewer);
      EXPECT_EQ(end.kind, c.kind);
      EXPECT_EQ(end.error, c.error);
      // The two cases that fail to open leave site empty in the table, and it is not compared for
      // them.
      if (c.kind == ProgramEnd::Kind::run_error) {
        EXPECT_EQ(end.site, c.site);
      }
      EXPECT_EQ(machine.Output(), "");  // the front end words it, not the road
    }
  }
}

TEST(RunRoad, APictureInMemoryDrawsWhatTheSameFileDraws) {
  const std::string dir = ScratchDir();
  const std::string bytes = RgbFileBytes(90, 70, Varied);
  WriteFile(dir + "/pic.rgb", bytes);
  for (char key : kRoadKeys) {
    SCOPED_TRACE(std::string("mode ") + key);
    // Two separate machines, so the second road cannot pass by finding the first one's picture
    // already on its screen.
    InProcessPc from_file(""), from_memory("");
    const auto file_viewer = ViewerInMode(from_file.pc, key);
    file_viewer->image.ImageFile = dir + "/pic.rgb";
    const auto memory_viewer = ViewerInMode(from_memory.pc, key);
    // The name cannot be opened, so a road that went to the disk in spite of the bytes would end
    // with an error and fail the Done check below.
    memory_viewer->image.ImageFile = "not a file on any disk";
    memory_viewer->image.bytes = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    ASSERT_TRUE(RunRoad(*file_viewer).Done());
    ASSERT_TRUE(RunRoad(*memory_viewer).Done());
    // Without this, two machines that never left text mode could compare equal and pass.
    EXPECT_TRUE(InGraphicsMode(from_memory.pc.video));
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print the whole video memory.
    EXPECT_TRUE(from_memory.pc.video.memory == from_file.pc.video.memory);
    EXPECT_TRUE(from_memory.pc.video.screen_colors == from_file.pc.video.screen_colors);
  }
}

// Memory bytes that end early end as a file that does: the run-time error
// of the row that is short.
TEST(RunRoad, APictureInMemoryThatEndsEarlyIsARunTimeError) {
  const std::string bytes = RgbFileBytes(8, 8, Varied, 5);
  for (char key : kRoadKeys) {
    SCOPED_TRACE(std::string("mode ") + key);
    InProcessPc machine("");
    const auto viewer = ViewerInMode(machine.pc, key);
    // ImageFile is left unset here: the bytes alone are the picture, and their early end must give
    // the same kind, error and site as the short file on disk.
    viewer->image.bytes = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    const ProgramEnd end = RunRoad(*viewer);
    EXPECT_EQ(end.kind, ProgramEnd::Kind::run_error);
    EXPECT_EQ(end.error, DosError::disk_read_error);
    EXPECT_EQ(end.site, ErrorSite::image_row);
  }
}

// Without a graphics adapter the sixteen-colour road's first pixel stops the
// program, with the library's own line as the message.
TEST(RunRoad, TheGraphicsLibrarysStopCarriesItsMessage) {
  const std::string dir = ScratchDir();
  // The picture is whole, so the stop cannot come from reading it.
  WriteFile(dir + "/pic.rgb", RgbFileBytes(4, 4, Varied));
  MachineSettings settings = InProcessPc::NoWindow();
  // The adapter is taken away before the machine is built from these settings.
  settings.adapter = AdapterKind::none;
  InProcessPc machine("", settings);
  const auto viewer = ViewerInMode(machine.pc, '5');
  viewer->image.ImageFile = dir + "/pic.rgb";
  const ProgramEnd end = RunRoad(*viewer);
  EXPECT_EQ(end.kind, ProgramEnd::Kind::graphics_stop);
  EXPECT_EQ(end.message, "BGI Error: Graphics not initialized (use InitGraph)");
  EXPECT_EQ(machine.Output(), "");
}

}  // namespace
}  // namespace retroview::testing
