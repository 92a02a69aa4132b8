/*
 * Runs one picture through a road on a machine built for that call and hands back its video
 * adapter. The settings, picture and mode are first gathered into a Viewer, which RunRoad then
 * works on. The helpers above turn a road's end into words for the Failure, so callers get either
 * a finished screen or a reason.
 */
#include "show/draw_in_mode.h"

#include <algorithm>
#include <memory>
#include <thread>

#include <sched.h>

#include "control/mode_choice.h"
#include "control/roads/road.h"
#include "control/setup/viewer.h"
#include "display/bgi_drivers.h"
#include "pc/host/memory_host.h"
#include "show/auto_background.h"
#include "show/text_fonts.h"

namespace retroview {
namespace {

// Why a DOS error stopped the picture, in the command line's words.
std::string DosErrorReason(DosError error) {
  switch (error) {
    case DosError::file_not_found:
      return "not found";
    case DosError::path_not_found:
      return "its folder was not found";
    case DosError::too_many_open_files:
      return "too many files are open";
    case DosError::access_denied:
      return "access denied";
    case DosError::disk_read_error:
      return "the file ends before the picture its header describes does";
    case DosError::heap_overflow:
      return "not enough memory for the colour cube";
    case DosError::none:
      break;
  }
  return "DOS error " + std::to_string(static_cast<unsigned>(error));
}

// Empty only for a run that is done, so DrawInMode asks for it after Done() has said no.
std::string FailureOfEnd(const ProgramEnd& end) {
  switch (end.kind) {
    case ProgramEnd::Kind::open_failed:
      return "cannot be opened (" + DosErrorReason(end.error) + ")";
    case ProgramEnd::Kind::run_error:
      if (end.site == ErrorSite::image_close) return "cannot be closed (run-time error 100)";
      return DosErrorReason(end.error) + " (run-time error " + std::to_string(static_cast<unsigned>(end.error)) + ")";
    case ProgramEnd::Kind::graphics_stop:
      return "the graphics library stopped (" + end.message + ")";
    case ProgramEnd::Kind::done:
      break;
  }
  return {};
}

// Registration stops at the first driver refused, which gives a negative number.
bool RegisterDrivers(Graph& graph) {
  return RegisterBGIdriver(graph, kCgaDriverImage) >= 0 && RegisterBGIdriver(graph, kEgaVgaDriverImage) >= 0 &&
         RegisterBGIdriver(graph, kHercDriverImage) >= 0;
}

}  // namespace

Result<VideoAdapter> DrawInMode(MachineSettings settings, const Interrupts& interrupts, const PictureSource& source,
                                const ModeFacts& mode, const PictureLook& look, int background, int threads) {
  // The settings are this call's own copy, so switching off the display and screenshot does not
  // reach the caller.
  settings.display = DisplayKind::none;
  settings.screenshot_path.clear();
  if (mode.road == Road::text && !settings.character_generator) {
    const Result<std::shared_ptr<const CharacterGenerator>> fonts = SystemCharacterGenerator();
    if (!fonts) return Failure{fonts.why()};
    settings.character_generator = *fonts;
  }
  // The roads say nothing on the console, and read nothing from it.
  Pc pc(settings, std::make_unique<MemoryHost>(std::string(), interrupts));
  // Declared after the machine it is built on, so it is destroyed first.
  const auto viewer = std::make_unique<Viewer>(pc);
  if (!RegisterDrivers(viewer->graph)) return Failure{"a graphics driver was refused"};
  viewer->image.ImageFile = source.path.empty() ? source.name : source.path;
  viewer->image.bytes = source.memory;
  viewer->choice = ChoiceOfMode(mode);
  viewer->look = look;
  viewer->threads = std::max(threads, 1);
  viewer->color_numbers = source.color_numbers;
  if (source.memory) viewer->palette_sample = source.palette_sample;
  // The automatic choice is tested before the mask, since -1 & 0x0F would turn it into colour 15.
  // Other values wrap into range: 17 becomes 1.
  if (mode.color_select >= 0)
    viewer->background = background == kAutoBackground ? ChooseBackground(source, mode) : background & 0x0F;
  if (const ProgramEnd end = RunRoad(*viewer); !end.Done()) return Failure{FailureOfEnd(end)};
  // A road can end without an error and still leave no graphics screen, so this is checked before
  // the adapter is moved out of the local machine.
  if (!InGraphicsMode(pc.video)) return Failure{"the machine has no graphics adapter (the adapter setting is none)"};
  return std::move(pc.video);
}

int EveryCore() {
  // The cores this process may run on (taskset, a container's share), not
  // all the machine has.
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  // Reached when the affinity call fails; hardware_concurrency may return 0 when the count is
  // unknown, hence the floor of 1.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace retroview
