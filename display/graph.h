#pragma once
// The graphics library the system draws its two- and sixteen-colour modes
// through: driver registration, adapter detection, initialisation, palette,
// pixel write and the return to text mode, with the library's result codes.
#include <cstdint>
#include <string>
#include <string_view>

#include "format/driver_codes.h"
#include "pc/hardware/video_mode.h"
#include "pc/machine.h"

namespace retroview {

// Result codes.
inline constexpr int16_t grOk = 0;
inline constexpr int16_t grNoInitGraph = -1;
inline constexpr int16_t grNotDetected = -2;
inline constexpr int16_t grFileNotFound = -3;
inline constexpr int16_t grInvalidDriver = -4;
inline constexpr int16_t grInvalidMode = -10;
inline constexpr int16_t grError = -11;

// A driver linked into the program. The library accepts an image only if its
// header carries the driver signature; what it then serves is `drivers`, a
// bit for each driver number.
struct BgiDriverImage {
  std::string_view signature;
  uint16_t drivers;
};
inline constexpr std::string_view kBgiDriverSignature = "RVBGI1";

struct Graph {
  int16_t last_result = grOk;
  uint16_t registered_drivers = 0;  // bit n: driver n is registered
  bool active = false;              // a graphics mode of the library's is up
  bool was_initialised = false;     // InitGraph succeeded once (then: "Not in graphics mode")
  bool has_saved_mode = false;
  VideoMode saved_mode = VideoMode::text_80x25;
};

[[nodiscard]] int16_t RegisterBGIdriver(Graph& graph, const BgiDriverImage& image);
[[nodiscard]] int16_t GraphResult(Graph& graph);
std::string GraphErrorMsg(int16_t code);
void DetectGraph(Graph& graph, const Pc& pc, int16_t& driver, int16_t& mode);
void InitGraph(Graph& graph, Pc& pc, int16_t& driver, int16_t& mode, std::string_view driver_path);
void SetPalette(Graph& graph, Pc& pc, uint16_t entry, int8_t value);
void RestoreCrtMode(Graph& graph, Pc& pc);

// The stop for a drawing call that finds no graphics mode: the program ends
// as a graphics_stop with the library's one line.
[[noreturn]] void StopNotInGraphics(const Graph& graph);

// The pixels PutPixel can draw: those of the screen while a mode of the
// library is up; without one every pixel must reach PutPixel, whose first
// call stops the run.
inline PixelReach PutPixelReach(const Graph& graph, const Pc& pc) {
  return graph.active ? ScreenReach(pc.video) : kEveryPixel;
}

// Points outside the screen are dropped; the mode keeps the colour bits it has.
inline void PutPixel(Graph& graph, Pc& pc, int16_t x, int16_t y, uint16_t color) {
  if (!graph.active) [[unlikely]]
    StopNotInGraphics(graph);
  WritePixel(pc.video, x, y, color);
}

}  // namespace retroview
