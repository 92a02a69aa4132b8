// The window's libraries are loaded only where a window is wanted: a run
// without one maps neither SDL nor the window system's client library, a run
// with one maps the window module and SDL through it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/fifo_feed.h"
#include "support/patience.h"
#include "support/rgb_fixture.h"
#include "window/viewer_process.h"
#include "window/x_display.h"

namespace retroview::testing {
namespace {

// The shared objects a running process has mapped, one path a line.
std::string MappedFiles(pid_t pid) { return ReadFile("/proc/" + std::to_string(pid) + "/maps"); }

// Larger than a pipe holds: once all of it is written through the FIFO, the
// viewer is drawing it, in the graphics mode where a window opens.
const std::string kPicture = RgbFileBytes(640, 480, Solid(200, 100, 50));

TEST(WindowModule, ARunWithoutAWindowLoadsNoWindowLibrary) {
  const std::string dir = ScratchDir();
  ASSERT_EQ(mkfifo((dir + "/pic.rgb").c_str(), 0600), 0);
  ViewerProcess viewer(dir, {{"RETROVIEW_DISPLAY", "none"}});
  viewer.Type("pic.rgb\n6");
  FeedThroughFifo(dir + "/pic.rgb", kPicture);
  const std::string maps = MappedFiles(viewer.pid());
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libX11"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("retroview-window"), std::string::npos) << maps;
  viewer.Type("\n");
  EXPECT_EQ(viewer.Wait(kPatienceMs).exit_status, 0) << viewer.Err();
}

TEST(WindowModule, ARunWithAWindowLoadsItThroughTheModule) {
  const VirtualDisplay display(1280, 1024);
  const std::string dir = ScratchDir();
  ASSERT_EQ(mkfifo((dir + "/pic.rgb").c_str(), 0600), 0);
  ViewerProcess viewer(dir, display.ClientEnvironment());
  viewer.Type("pic.rgb\n6");
  FeedThroughFifo(dir + "/pic.rgb", kPicture);
  const std::string maps = MappedFiles(viewer.pid());
  EXPECT_NE(maps.find("/retroview-window.so"), std::string::npos) << maps;
  EXPECT_NE(maps.find("libSDL2"), std::string::npos) << maps;
  viewer.Type("\n");
  EXPECT_EQ(viewer.Wait(kPatienceMs).exit_status, 0) << viewer.Err();
  EXPECT_EQ(viewer.Err(), "");
}

}  // namespace
}  // namespace retroview::testing
