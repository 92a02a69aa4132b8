/*
 * Draws one picture in one display mode on an emulated PC made for that single run, without a
 * window, and hands back the state of its video adapter. DrawInMode registers the graphics
 * drivers, fills in the viewer and takes the mode's road through its steps in order: open, count,
 * draw. A run that stops early arrives as a thrown RunEnd, which FailureOfEnd puts into words,
 * with the help of the console's last line.
 */
#include "control/cli/draw_in_mode.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>

#include "control/mode_choice.h"
#include "control/roads/road.h"
#include "control/viewer.h"
#include "display/bgi_drivers.h"
#include "pc/hardware/run_end.h"

namespace retroview {
namespace {

// The descriptors of the run's console: no input, and its output (the roads'
// dialogue lines, a run-time error's report) kept aside, since the command
// line says things in its own words.
struct QuietConsole {
  int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // A file held in memory, so that LastLine can still read the output back after the run has
  // ended.
  int out_fd = memfd_create("retroview-console", MFD_CLOEXEC);
  ~QuietConsole() {
    if (in_fd >= 0) close(in_fd);
    if (out_fd >= 0) close(out_fd);
  }
  QuietConsole() = default;
  // A copy would close the same two descriptors a second time.
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

  // The last line the run wrote.
  std::string LastLine() const {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    // Reading by offset leaves the descriptor's own position alone.
    for (ssize_t n; (n = pread(out_fd, buffer, sizeof buffer, offset)) > 0; offset += n)
      text.append(buffer, static_cast<size_t>(n));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // With a single line rfind gives npos, and npos + 1 is 0, so the whole text is returned.
    return text.substr(text.rfind('\n') + 1);
  }
};

// Status 1 alone quotes the console, so the console must still be open here; a status not listed,
// such as 7, is given as its number.
std::string FailureOfEnd(const RunEnd& end, const QuietConsole& console) {
  switch (end.exit_status) {
    case 0:
      return "cannot be opened";
    case 1:
      return "the graphics library stopped (" + console.LastLine() + ")";
    case 2:
      return "not found";
    case 3:
      return "its folder was not found";
    case 4:
      return "too many files are open";
    case 5:
      return "access denied";
    case 100:
      return "the file ends before the picture its header describes does (run-time error 100)";
    case 203:
      return "not enough memory for the colour cube (run-time error 203)";
    default:
      return "the run ended with status " + std::to_string(end.exit_status);
  }
}

bool RegisterDrivers(Graph& graph) {
  return RegisterBGIdriver(graph, kCgaDriverImage) >= 0 && RegisterBGIdriver(graph, kEgaVgaDriverImage) >= 0 &&
         RegisterBGIdriver(graph, kHercDriverImage) >= 0;
}

}  // namespace

DrawnScreen DrawInMode(MachineSettings settings, const Interrupts& interrupts, const PictureSource& source,
                       const ModeFacts& mode, const PictureLook& look) {
  settings.display = DisplayKind::none;
  settings.screenshot_path.clear();
  // Declared before the PC, so its descriptors are closed only after the PC that uses them is
  // gone.
  QuietConsole console;
  DrawnScreen result;
  if (console.in_fd < 0 || console.out_fd < 0) {
    result.failure = "cannot set up the emulated PC's console";
    return result;
  }
  Pc pc = MakePc(settings, {console.in_fd, console.out_fd, STDERR_FILENO, interrupts});
  const std::string file_name = source.path.empty() ? source.name : source.path;
  // A picture held in memory is entered under the same name that ImageFile gets below; the two
  // must agree.
  if (source.memory != nullptr) pc.memory_drive[file_name] = source.memory;
  const auto viewer = std::make_unique<Viewer>(pc);
  try {
    if (!RegisterDrivers(viewer->graph)) {
      result.failure = "a graphics driver was refused";
      return result;
    }
    viewer->image.ImageFile = file_name;
    viewer->choice = ChoiceOfMode(mode);
    viewer->look = look;
    const RoadSteps& road = RoadOf(viewer->choice.road);
    road.open(*viewer);
    // Not every road has a counting step; where there is one, it comes before the drawing.
    if (road.count != nullptr) road.count(*viewer);
    road.draw(*viewer);
  } catch (const RunEnd& end) {
    // An end caused by a signal is no fault of the picture, so it goes on to the caller.
    if (end.signal_number != 0) throw;
    result.failure = FailureOfEnd(end, console);
    return result;
  }
  // A run can finish without a RunEnd and still have drawn nothing, so the mode is checked as
  // well.
  if (!InGraphicsMode(pc.video)) {
    result.failure = "the machine has no graphics adapter (the adapter setting is none)";
    return result;
  }
  result.drawn = true;
  result.screen = pc.video;
  return result;
}

}  // namespace retroview
