/*
 * Keeps the graphics library's state in Graph. A driver must be registered before InitGraph
 * accepts it; InitGraph then looks the driver and mode up in kModes, switches the screen and sets
 * active, which SetPalette tests and RestoreCrtMode clears. A failure stays in last_result until
 * GraphResult fetches it or a later call overwrites it.
 */
#include "display/graph.h"

#include "format/modes.h"
#include "pc/hardware/program_end.h"

namespace retroview {
namespace {

// The modes the linked drivers can set on this machine are those of the
// display modes drawn through them.
bool DriverHasModes(int16_t driver) {
  for (const ModeFacts& mode : kModes)
    if (mode.library_driver == driver) return true;
  return false;
}

const ModeFacts* DriverMode(int16_t driver, int16_t mode_code) {
  for (const ModeFacts& mode : kModes)
    if (mode.library_driver == driver && mode.mode_code == mode_code) return &mode;
  return nullptr;
}

// The range test comes before the shift, so negative codes and the system's own 254 and 255 give
// false.
bool HasDriver(uint16_t set, int16_t driver) { return driver >= 0 && driver < 16 && ((set >> driver) & 1u) != 0; }

// Writes a failure into the result and, as the library does, into the
// caller's driver variable.
void FailInit(Graph& graph, int16_t& driver, int16_t code) {
  graph.last_result = code;
  driver = code;
}

}  // namespace

int16_t RegisterBGIdriver(Graph& graph, const BgiDriverImage& image) {
  if (image.signature != kBgiDriverSignature || image.drivers == 0) {
    graph.last_result = grInvalidDriver;
    return grInvalidDriver;
  }
  // Registrations add up, and a successful one leaves last_result as it was.
  graph.registered_drivers |= image.drivers;
  // The lowest driver number is returned: an image with bits 3, 4, 5 and 9 gives 3.
  for (int16_t n = 0; n < 16; ++n)
    if (HasDriver(image.drivers, n)) return n;
  return grOk;
}

int16_t GraphResult(Graph& graph) {
  // Reading clears the result, so a second call in a row returns grOk.
  const int16_t result = graph.last_result;
  graph.last_result = grOk;
  return result;
}

std::string GraphErrorMsg(int16_t code) {
  switch (code) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "(BGI) graphics not installed";
    case grNotDetected:
      return "Graphics hardware not detected";
    // No driver is ever loaded from a file, so the file name is always empty.
    case grFileNotFound:
      return "Device driver file not found ()";
    case grInvalidDriver:
      return "Invalid device driver file ()";
    case grInvalidMode:
      return "Invalid graphics mode for selected driver";
    case grError:
      return "Graphics error";
    default:
      return "Graphics error (" + std::to_string(code) + ")";
  }
}

void DetectGraph(Graph& graph, const Pc& pc, int16_t& driver, int16_t& mode) {
  // Each detected pair is a library row of kModes, so InitGraph finds its mode once the driver is
  // registered.
  switch (pc.settings.adapter) {
    case AdapterKind::vga:
      driver = kVgaDriver;
      mode = 2;
      return;
    case AdapterKind::ega:
      driver = kEgaDriver;
      mode = 1;
      return;
    case AdapterKind::cga:
      driver = kCgaDriver;
      mode = 4;
      return;
    case AdapterKind::hercules:
      driver = kHercMonoDriver;
      mode = 0;
      return;
    case AdapterKind::none:
      driver = grNotDetected;
      mode = 0;
      graph.last_result = grNotDetected;
      return;
  }
}

void InitGraph(Graph& graph, Pc& pc, int16_t& driver, int16_t& mode, std::string_view) {
  if (driver == kDetect) {
    // Overwrites the caller's variables; with no adapter the driver turns negative and last_result
    // is already set.
    DetectGraph(graph, pc, driver, mode);
    if (driver < 0) return;
  }
  if (pc.settings.adapter == AdapterKind::none) return FailInit(graph, driver, grNotDetected);
  if (!HasDriver(graph.registered_drivers, driver)) return FailInit(graph, driver, grFileNotFound);
  // kEga64Driver can be registered with the EGA/VGA image, yet no row of kModes names it, so it
  // fails here.
  if (!DriverHasModes(driver)) return FailInit(graph, driver, grNotDetected);
  const ModeFacts* entry = DriverMode(driver, mode);
  if (entry == nullptr) {
    // The driver itself refuses the mode: only the result says so.
    graph.last_result = grInvalidMode;
    return;
  }
  // Only the first success saves the mode; a second InitGraph would otherwise save a graphics mode
  // as the one to return to.
  if (!graph.has_saved_mode) {
    graph.saved_mode = pc.video.mode;
    graph.has_saved_mode = true;
  }
  EnterVideoMode(pc, VideoModeOf(entry->screen));
  graph.active = true;
  graph.was_initialised = true;
  graph.last_result = grOk;
}

void SetPalette(Graph& graph, Pc& pc, uint16_t entry, int8_t value) {
  // Only the sixteen-colour modes have palette registers the library sets.
  if (!graph.active || entry > 15 || value < 0 || pc.video.num_colors != 16) return;
  WritePaletteRegister(pc.video, entry, static_cast<uint8_t>(value));
}

void RestoreCrtMode(Graph& graph, Pc& pc) {
  // Without an earlier successful InitGraph there is no mode to return to, and the screen stays as
  // it is.
  if (!graph.has_saved_mode) return;
  EnterVideoMode(pc, graph.saved_mode);
  graph.active = false;
}

void StopNotInGraphics(const Graph& graph) {
  StopProgram({ProgramEnd::Kind::graphics_stop,
               DosError::none,
               {},
               graph.was_initialised ? "BGI Error:  Not in graphics mode"
                                     : "BGI Error: Graphics not initialized (use InitGraph)"});
}

}  // namespace retroview
