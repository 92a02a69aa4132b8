#pragma once
// A screen drawn through its monitor, in linear light:
//
//   1. each screen pixel's colour as linear light;
//   2. along each line, the beam's spread over neighbouring pixels;
//   3. down the picture, each line as the beam's profile, wider where it is
//      brighter (each of the three guns by its own channel), so that the
//      gaps between the lines show where the monitor had them;
//   4. the phosphor mask at its pitch on the glass, where the picture has
//      at least three pixels a triad (below that it would beat with the
//      pixels); it takes light between its openings and gives it back in
//      them, so that the mean light stays;
//   5. the glass's glow around bright areas, light taken from the picture
//      and spread around, so the mean stays again;
//   6. the old picture's afterglow where the phosphor still glows with it;
//   7. a colour brighter than the tube can give is dimmed as a whole (its
//      hue kept), then encoded as sRGB.
//
// Everything that depends only on the monitor and the two sizes is worked
// out once (a CrtPlan); a frame is then a few look-ups and sums a pixel.
#include <cstdint>
#include <vector>

#include "crt/crt_monitor.h"

namespace retroview {

// The screen as the adapter shows it: a colour number a pixel and what
// each number shows (0xRRGGBB).
struct CrtScreen {
  int width = 0;
  int height = 0;
  const uint8_t* color_numbers = nullptr;
  const uint32_t* colors = nullptr;  // 256 of them
};

struct CrtOptions {
  // The tube's curved glass and its rounded corners.
  bool curvature = false;
};

// What a frame is worked out in, kept from one frame to the next.
struct CrtScratch {
  std::vector<float> source, glow_source, blur, lines, glows;
  std::vector<uint8_t> levels;
};

struct CrtPlan {
  CrtMonitor monitor;
  CrtOptions options;
  int screen_width = 0, screen_height = 0;
  int width = 0, height = 0;  // the picture drawn
  // Along the line: for each output column, the screen pixels the beam
  // spreads over, `column_taps` of them (a weight of 0 beyond the screen).
  int column_taps = 0;
  std::vector<int> column_index;      // width x column_taps
  std::vector<float> column_weights;  // width x column_taps
  // The glow, blurred at the screen's size, read at each column between
  // two pixels and at each row between two screen rows.
  std::vector<int> glow_column;
  std::vector<float> glow_column_weight;  // of the pixel after
  std::vector<int> glow_row;
  std::vector<float> glow_row_weight;
  int glow_radius_across = 0, glow_radius_down = 0;  // of the boxes that blur it
  // Down the picture: for each output row, the lines that light it, each
  // line's share at 256 levels of its light (brighter lines are wider),
  // by (light * 255) rounded.
  int row_taps = 0;
  std::vector<int> row_screen_row;  // height x row_taps
  std::vector<float> row_weights;   // height x row_taps x 256
  // The mask, where it is drawn: each column's weight for red, green and
  // blue at either of two phases of the mask's rows, times the row's.
  bool has_mask = false;
  std::vector<float> mask_columns[2];     // width x 3 each
  std::vector<uint8_t> mask_parity;       // which of the row weights each column's red, green, blue take (slot mask)
  std::vector<uint8_t> mask_row_phase;    // height
  std::vector<float> mask_row_weight[2];  // height each
  // A plan draws one frame at a time, in buffers it keeps for the next.
  mutable CrtScratch scratch;
};

CrtPlan PlanCrt(const CrtMonitor& monitor, int screen_width, int screen_height, int width, int height,
                const CrtOptions& options = {});

// The old picture's light, fading: each pixel's linear red, green and blue
// (plan.width x plan.height x 3), times `strength`.
struct CrtAfterglow {
  const float* light = nullptr;
  float strength = 0;
};

// Draws the screen through the monitor into `rgb` (plan.width x
// plan.height, 0xRRGGBB a pixel, row by row) on up to `threads` threads.
// `afterglow` (or nullptr) is the old picture's light; `light`, when not
// nullptr, is given the frame's own linear light, for the next change.
void DrawCrt(const CrtPlan& plan, const CrtScreen& screen, uint32_t* rgb, int threads = 1,
             const CrtAfterglow* afterglow = nullptr, std::vector<float>* light = nullptr);

// The same, into a new vector.
std::vector<uint32_t> DrawCrtPicture(const CrtPlan& plan, const CrtScreen& screen, int threads = 1);

}  // namespace retroview
