// The graphics library's results, its stops and its clip, and the run's
// refusal path when a driver does not register.
#include "display/graph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "control/run_viewer.h"
#include "display/bgi_drivers.h"
#include "pc/hardware/program_end.h"
#include "support/in_process_pc.h"
#include "support/rgb_fixture.h"

namespace retroview {
namespace {

using testing::InProcessPc;

void RegisterAll(Graph& graph) {
  ASSERT_GE(RegisterBGIdriver(graph, kCgaDriverImage), 0);
  ASSERT_GE(RegisterBGIdriver(graph, kEgaVgaDriverImage), 0);
  ASSERT_GE(RegisterBGIdriver(graph, kHercDriverImage), 0);
}

TEST(Graph, DetectionFollowsTheMachinesAdapter) {
  struct Case {
    AdapterKind adapter;
    int16_t driver, mode, result;
  };
  for (const Case& c :
       {Case{AdapterKind::vga, 9, 2, grOk}, Case{AdapterKind::ega, 3, 1, grOk}, Case{AdapterKind::cga, 1, 4, grOk},
        Case{AdapterKind::hercules, 7, 0, grOk}, Case{AdapterKind::none, -2, 0, grNotDetected}}) {
    MachineSettings settings = InProcessPc::NoWindow();
    settings.adapter = c.adapter;
    InProcessPc machine("", settings);
    Graph graph;
    int16_t driver = 99, mode = 99;
    DetectGraph(graph, machine.pc, driver, mode);
    EXPECT_EQ(driver, c.driver);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(GraphResult(graph), c.result);
    EXPECT_EQ(GraphResult(graph), grOk);  // the call resets it
  }
}

TEST(Graph, InitGraphEntersTheModeWithDefaultRegistersAndABlackScreen) {
  InProcessPc machine("");
  Graph graph;
  RegisterAll(graph);
  int16_t driver = kVgaDriver, mode = 2;
  InitGraph(graph, machine.pc, driver, mode, "");
  EXPECT_EQ(GraphResult(graph), grOk);
  EXPECT_EQ(machine.pc.video.width_px, 640);
  EXPECT_EQ(machine.pc.video.height_px, 480);
  EXPECT_EQ(machine.pc.video.palette_registers,
            (std::array<uint8_t, 16>{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63}));
  for (uint8_t pixel : machine.pc.video.memory) ASSERT_EQ(pixel, 0);

  // The clip: points off the screen, negative ones included, are dropped.
  PutPixel(graph, machine.pc, -1, 0, 15);
  PutPixel(graph, machine.pc, 0, -1, 15);
  PutPixel(graph, machine.pc, 640, 0, 15);
  PutPixel(graph, machine.pc, 0, 480, 15);
  for (uint8_t pixel : machine.pc.video.memory) ASSERT_EQ(pixel, 0);
  PutPixel(graph, machine.pc, 639, 479, 0x1F);  // sixteen colours keep the low 4 bits
  EXPECT_EQ(machine.pc.video.memory.back(), 15);

  RestoreCrtMode(graph, machine.pc);
  EXPECT_FALSE(InGraphicsMode(machine.pc.video));
}

TEST(Graph, InitGraphFailures) {
  struct Case {
    const char* what;
    AdapterKind adapter;
    bool registered;
    int16_t driver, mode;
    int16_t result, driver_after;
  };
  for (const Case& c : {
           Case{"no adapter", AdapterKind::none, true, kHercMonoDriver, 0, grNotDetected, grNotDetected},
           Case{"driver not registered", AdapterKind::vga, false, kVgaDriver, 2, grFileNotFound, grFileNotFound},
           // The driver itself refuses a mode: only the result says so.
           Case{"mode the driver lacks", AdapterKind::vga, true, kVgaDriver, 7, grInvalidMode, kVgaDriver},
       }) {
    MachineSettings settings = InProcessPc::NoWindow();
    settings.adapter = c.adapter;
    InProcessPc machine("", settings);
    Graph graph;
    if (c.registered) RegisterAll(graph);
    int16_t driver = c.driver, mode = c.mode;
    InitGraph(graph, machine.pc, driver, mode, "");
    EXPECT_EQ(GraphResult(graph), c.result) << c.what;
    EXPECT_EQ(driver, c.driver_after) << c.what;
    EXPECT_FALSE(InGraphicsMode(machine.pc.video)) << c.what;
  }
}

TEST(Graph, SetPaletteIsIgnoredOutsideItsRange) {
  InProcessPc machine("");
  Graph graph;
  RegisterAll(graph);
  SetPalette(graph, machine.pc, 1, 63);  // graphics not active: ignored
  int16_t driver = kEgaDriver, mode = 1;
  InitGraph(graph, machine.pc, driver, mode, "");
  SetPalette(graph, machine.pc, 1, 36);
  SetPalette(graph, machine.pc, 16, 36);
  SetPalette(graph, machine.pc, 2, -1);
  EXPECT_EQ(machine.pc.video.palette_registers[1], 36);
  EXPECT_EQ(machine.pc.video.palette_registers[2], 2);
  EXPECT_EQ(machine.pc.video.screen_colors[1], 0xFF0000u);  // r R: full red
}

TEST(Graph, PutPixelWithoutGraphicsStopsTheRun) {
  struct Case {
    bool init_then_restore;
    const char* line;
  };
  for (const Case& c : {Case{false, "BGI Error: Graphics not initialized (use InitGraph)"},
                        Case{true, "BGI Error:  Not in graphics mode"}}) {
    SCOPED_TRACE(c.line);
    InProcessPc machine("");
    Graph graph;
    RegisterAll(graph);
    if (c.init_then_restore) {
      int16_t driver = kCgaDriver, mode = 4;
      InitGraph(graph, machine.pc, driver, mode, "");
      RestoreCrtMode(graph, machine.pc);
    }
    try {
      PutPixel(graph, machine.pc, 0, 0, 15);
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.end.kind, ProgramEnd::Kind::graphics_stop);
      EXPECT_EQ(stop.end.message, c.line);
    }
    // The library only stops; the front end says the line.
    EXPECT_EQ(machine.Output(), "");
  }
}

TEST(Graph, ErrorTexts) {
  // Two texts are fixed: the one a run shows when a driver is refused, which
  // can only be -4 and names the driver file in brackets, always empty since
  // none is loaded from a file; and -11, the general failure.
  EXPECT_EQ(GraphErrorMsg(grInvalidDriver), "Invalid device driver file ()");
  EXPECT_EQ(GraphErrorMsg(grError), "Graphics error");
  // Every result has a text of its own, so no two failures read alike.
  std::set<std::string> texts;
  for (int16_t code : {grOk, grNoInitGraph, grNotDetected, grFileNotFound, grInvalidDriver, grInvalidMode, grError,
                       int16_t{-5}, int16_t{-99}}) {
    const std::string text = GraphErrorMsg(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_TRUE(texts.insert(text).second) << code << " reads like another code: " << text;
  }
}

// The run's file is its own: a run that ends in the middle of reading it (here
// a row short of what the header promises) leaves no descriptor behind.
TEST(RunViewer, ARunEndedInAReadLeavesNoFileOpen) {
  // The prompt keeps 65 characters: a short folder of its own.
  char dir_template[] = "/tmp/retroview-fd-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  testing::WriteFile(dir + "/short.rgb", testing::RgbFileBytes(8, 8, testing::Solid(9, 9, 9), 3));
  const auto open_fds = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  for (const char* key : {"1", "5", "7"}) {
    const auto before = open_fds();
    {
      InProcessPc machine(dir + "/short.rgb\n" + key + "\n\n");
      const RunEnd end = RunViewer(machine.pc, {kCgaDriverImage, kEgaVgaDriverImage, kHercDriverImage});
      EXPECT_EQ(end.exit_status, 100) << key;
    }
    EXPECT_EQ(open_fds(), before) << "key " << key;
  }
  std::filesystem::remove_all(dir);
}

TEST(RunViewer, RefusedDriverIsReportedAndEndsTheRunBeforeThePrompt) {
  // A damaged image: the library refuses it.
  constexpr BgiDriverImage kDamaged{"garbage", 0};
  struct Case {
    DriverImages drivers;
    const char* report;
  };
  for (const Case& c :
       {Case{{kDamaged, kEgaVgaDriverImage, kHercDriverImage}, "CGA: Invalid device driver file ()\n"},
        Case{{kCgaDriverImage, kDamaged, kHercDriverImage}, "EGA/VGA: Invalid device driver file ()\n"},
        Case{{kCgaDriverImage, kEgaVgaDriverImage, kDamaged}, "Herc: Invalid device driver file ()\n"}}) {
    InProcessPc machine("pic.rgb\n1\n\n");
    const RunEnd end = RunViewer(machine.pc, c.drivers);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(machine.Output(), c.report);
    EXPECT_FALSE(InGraphicsMode(machine.pc.video));
  }
}

}  // namespace
}  // namespace retroview
