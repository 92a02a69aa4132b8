// The window's libraries are loaded only where a window is wanted: a run
// without one maps neither SDL nor the window system's client library, a run
// with one maps the window module and SDL through it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/rgb_fixture.h"
#include "window/viewer_process.h"
#include "window/x_display.h"

namespace retroview::testing {
namespace {

using namespace std::chrono_literals;

// The shared objects a running process has mapped, one path a line.
std::string MappedFiles(pid_t pid) { return ReadFile("/proc/" + std::to_string(pid) + "/maps"); }

// Feeds a picture larger than a pipe holds through a FIFO named pic.rgb: once
// all of it is written, the viewer is drawing it, in the graphics mode
// where a window opens.
void FeedThroughFifo(const std::string& dir, ViewerProcess& viewer, const std::string& bytes) {
  int feed = -1;
  for (int tries = 0; feed < 0 && tries < 1500 && viewer.Running(); ++tries) {
    feed = open((dir + "/pic.rgb").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (feed < 0) std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(feed, 0) << viewer.Err();
  fcntl(feed, F_SETFL, 0);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(feed, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<size_t>(n);
  }
  close(feed);
}

const std::string kPicture = RgbFileBytes(640, 480, Solid(200, 100, 50));

TEST(WindowModule, ARunWithoutAWindowLoadsNoWindowLibrary) {
  const std::string dir = ScratchDir();
  ASSERT_EQ(mkfifo((dir + "/pic.rgb").c_str(), 0600), 0);
  ViewerProcess viewer(dir, {{"RETROVIEW_DISPLAY", "none"}, {"RETROVIEW_SCREENSHOT", std::nullopt}});
  viewer.Type("pic.rgb\n6");
  FeedThroughFifo(dir, viewer, kPicture);
  const std::string maps = MappedFiles(viewer.pid());
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("libX11"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("retroview-window"), std::string::npos) << maps;
  viewer.Type("\n");
  EXPECT_EQ(viewer.Wait(15000).exit_status, 0) << viewer.Err();
}

TEST(WindowModule, ARunWithAWindowLoadsItThroughTheModule) {
  const VirtualDisplay display(1280, 1024);
  const std::string dir = ScratchDir();
  ASSERT_EQ(mkfifo((dir + "/pic.rgb").c_str(), 0600), 0);
  ViewerProcess viewer(dir, {{"DISPLAY", display.name()},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt},
                             {"RETROVIEW_DISPLAY", std::nullopt},
                             {"RETROVIEW_SCREENSHOT", std::nullopt}});
  viewer.Type("pic.rgb\n6");
  FeedThroughFifo(dir, viewer, kPicture);
  const std::string maps = MappedFiles(viewer.pid());
  EXPECT_NE(maps.find("/retroview-window.so"), std::string::npos) << maps;
  EXPECT_NE(maps.find("libSDL2"), std::string::npos) << maps;
  viewer.Type("\n");
  EXPECT_EQ(viewer.Wait(15000).exit_status, 0) << viewer.Err();
  EXPECT_EQ(viewer.Err(), "");
}

}  // namespace
}  // namespace retroview::testing
