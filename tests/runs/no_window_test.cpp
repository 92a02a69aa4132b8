// Runs where the picture cannot be shown although a window was wanted: the
// run goes on as without a display, says so once on standard error, and
// standard output and the screenshot stay exactly as they are without one.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

// A local X display that no server answers while this lives. A local
// server listens on two sockets of the display's number: a name in the
// abstract namespace, tried first by a client, and one in /tmp/.X11-unix.
// The abstract name is held here without listening, so a client is refused
// there, and a server looking for a free number passes this one by; the
// other is not there.
class DisplayWithoutServer {
 public:
  DisplayWithoutServer() {
    for (int number = 917; number < 65536; ++number) {
      const std::string digits = std::to_string(number);
      const std::string path = "/tmp/.X11-unix/X" + digits;
      if (std::filesystem::exists(path)) continue;
      socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (socket_ < 0) return;
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::memcpy(address.sun_path + 1, path.data(), path.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
      if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        // Printed, not ":" + digits: g++ 12 warns wrongly of an overlapping
        // copy in every way of joining the two strings.
        char text[16];
        std::snprintf(text, sizeof text, ":%d", number);
        name_ = text;
        return;
      }
      close(socket_);
      socket_ = -1;
    }
  }
  ~DisplayWithoutServer() {
    if (socket_ >= 0) close(socket_);
  }
  DisplayWithoutServer(const DisplayWithoutServer&) = delete;
  DisplayWithoutServer& operator=(const DisplayWithoutServer&) = delete;

  const std::string& name() const { return name_; }  // empty if none could be held

 private:
  int socket_ = -1;
  std::string name_;
};

struct NoWindowCase {
  const char* name;
  bool display;                             // DISPLAY names a display without a server; false: unset
  std::optional<std::string> video_driver;  // SDL_VIDEODRIVER
  std::string reason;                       // what the line says is missing (then the display's name, if named)
};

void PrintTo(const NoWindowCase& c, std::ostream* os) { *os << c.name; }

class NoWindow : public ::testing::TestWithParam<NoWindowCase> {};

TEST_P(NoWindow, SaysSoOnceAndRunsAsWithoutADisplay) {
  const NoWindowCase& c = GetParam();
  std::optional<DisplayWithoutServer> without_server;
  std::optional<std::string> display;
  std::string reason = c.reason;
  if (c.display) {
    without_server.emplace();
    ASSERT_FALSE(without_server->name().empty()) << "no display number could be held";
    display = without_server->name();
    reason += *display;
  }
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(40, 30, [](int x, int y) {
              return std::array<uint8_t, 3>{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 90};
            }));
  // A dialogue that ends: without a window the end of input answers the wait.
  const std::string dialogue = "pic.rgb\n6";
  const RunResult plain = RunDialogue(dir, dialogue, {{"RETROVIEW_SCREENSHOT", dir + "/plain.png"}});
  const RunResult wanted = RunDialogue(dir, dialogue,
                                       {{"RETROVIEW_DISPLAY", std::nullopt},
                                        {"DISPLAY", display},
                                        {"WAYLAND_DISPLAY", std::nullopt},
                                        {"SDL_VIDEODRIVER", c.video_driver}});
  EXPECT_EQ(wanted.exit_status, 0) << wanted.err;
  EXPECT_EQ(wanted.out, plain.out);
  EXPECT_EQ(wanted.err, "retroview: the picture cannot be shown (" + reason + "); it is saved to " + dir +
                            "/shot.png (RETROVIEW_SCREENSHOT)\n");
  // Without a screenshot the line says how to keep the picture.
  const RunResult unsaved = RunDialogue(dir, dialogue,
                                        {{"RETROVIEW_DISPLAY", std::nullopt},
                                         {"RETROVIEW_SCREENSHOT", std::nullopt},
                                         {"DISPLAY", display},
                                         {"WAYLAND_DISPLAY", std::nullopt},
                                         {"SDL_VIDEODRIVER", c.video_driver}});
  EXPECT_EQ(unsaved.out, plain.out);
  EXPECT_EQ(unsaved.err, "retroview: the picture cannot be shown (" + reason +
                             "); set RETROVIEW_SCREENSHOT=picture.png to save it\n");
  const IndexedPng shown = ReadIndexedPng(dir + "/shot.png");
  const IndexedPng saved = ReadIndexedPng(dir + "/plain.png");
  EXPECT_EQ(shown.pixels, saved.pixels);
  EXPECT_EQ(shown.palette, saved.palette);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, NoWindow,
    ::testing::Values(NoWindowCase{"NoDisplayServer", false, std::nullopt, "no display server"},
                      NoWindowCase{"ServerNotThere", true, std::nullopt, "cannot reach the display server "},
                      // A window no one can see could never be answered: a
                      // piped dialogue would wait for ever.
                      NoWindowCase{"InvisibleDriver", false, "dummy", "SDL's dummy video driver shows no window"}),
    [](const auto& test) { return std::string(test.param.name); });

// The window is got ready at the menu; where it cannot be, that is said only
// when a graphics mode is entered, so a run that never enters one says
// nothing.
TEST(NoWindow, NotSaidWhereNoGraphicsModeIsEntered) {
  const std::string dir = ScratchDir();
  const std::string dialogue = "missing.rgb\n6";
  const RunResult plain = RunDialogue(dir, dialogue);
  const DisplayWithoutServer display;
  ASSERT_FALSE(display.name().empty()) << "no free display number to hold";
  const RunResult wanted = RunDialogue(dir, dialogue,
                                       {{"RETROVIEW_DISPLAY", std::nullopt},
                                        {"DISPLAY", display.name()},
                                        {"WAYLAND_DISPLAY", std::nullopt},
                                        {"SDL_VIDEODRIVER", std::nullopt}});
  EXPECT_EQ(wanted.exit_status, plain.exit_status);
  EXPECT_EQ(wanted.out, plain.out);
  EXPECT_EQ(wanted.err, "");
}

// The window module is looked for beside the program and where an install
// puts it; without it the run has no window and the line names what is
// missing. Found, it goes on to the display server (here one that is not
// there), so the line names that instead.
struct ModulePlaceCase {
  const char* name;
  const char* program;  // where the viewer is, in the scratch folder
  const char* module;   // where its window module is; nullptr: nowhere
};

void PrintTo(const ModulePlaceCase& c, std::ostream* os) { *os << c.name; }

class WindowModulePlace : public ::testing::TestWithParam<ModulePlaceCase> {};

void CopyProgramFile(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

TEST_P(WindowModulePlace, IsFoundThereOrNamedAsMissing) {
  const ModulePlaceCase& c = GetParam();
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(40, 30, Solid(10, 200, 30)));
  CopyProgramFile(RETROVIEW_BINARY, dir + "/" + c.program);
  if (c.module != nullptr) CopyProgramFile(RETROVIEW_WINDOW_MODULE, dir + "/" + c.module);
  const std::string dialogue = "pic.rgb\n6";
  const RunResult plain = RunDialogue(dir, dialogue);
  const DisplayWithoutServer display;
  ASSERT_FALSE(display.name().empty()) << "no free display number to hold";
  RunOptions options;
  options.stdin_data = dialogue;
  options.working_dir = dir;
  options.env = {{"RETROVIEW_DISPLAY", std::nullopt}, {"RETROVIEW_ADAPTER", std::nullopt},
                 {"RETROVIEW_MONITOR", std::nullopt}, {"RETROVIEW_SCREENSHOT", std::nullopt},
                 {"DISPLAY", display.name()},         {"WAYLAND_DISPLAY", std::nullopt},
                 {"SDL_VIDEODRIVER", std::nullopt}};
  const RunResult run = RunProgram(dir + "/" + c.program, {}, options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, plain.out);
  // (appended, not "..." + name: g++ 12 warns wrongly of an overlapping copy there)
  std::string reason =
      c.module != nullptr ? "cannot reach the display server " : "the window module retroview-window.so is missing";
  if (c.module != nullptr) reason.append(display.name());
  EXPECT_EQ(run.err, "retroview: the picture cannot be shown (" + reason +
                         "); set RETROVIEW_SCREENSHOT=picture.png to save it\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowModulePlace,
                         ::testing::Values(ModulePlaceCase{"Missing", "retroview", nullptr},
                                           ModulePlaceCase{"BesideTheProgram", "retroview", "retroview-window.so"},
                                           ModulePlaceCase{"Installed", "bin/retroview",
                                                           "libexec/retroview/retroview-window.so"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace retroview::testing
