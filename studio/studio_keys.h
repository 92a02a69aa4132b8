#pragma once
// The studio's keys: one table that says what each key does and that the
// key help shows, row by row, so the two cannot drift apart.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/window_keys.h"

namespace retroview {

enum class StudioCommand : uint8_t {
  mode,           // the mode of the key (the mode table's keys)
  next_mode,      // every mode in turn, in the mode table's order
  sheet,          // all modes side by side, or back to the one
  original,       // the original picture, while the key is held
  previous,       // picture
  next,           // picture
  save,           // what is shown, as a PNG
  copy,           // what is shown, onto the clipboard
  tint,           // the next monitor tint
  scaling,        // sharp or whole-number scaling
  crt,            // through the monitor, or the screen's pixels
  fullscreen,     // on or off
  help,           // the key help, on or off
  back,           // out of the help or the sheet, else out of the studio
  quit,           // out of the studio
  open,           // a picture, chosen in a file dialog
  colors,         // the chosen palette or the dialogue's popularity rule
  dither,         // ordered, diffusion, none in turn
  darker,         // brightness a step down
  brighter,       // a step up
  less_contrast,  // contrast a step down
  more_contrast,  // a step up
  pause,          // an animation: playing or still
  previous_frame,
  next_frame,
  cover,  // the picture covering the screen, cropped, or whole with black bars
  loupe,  // the screen enlarged about the pointer: 1:1, 2:1, 4:1, off
  // Text art taller than a screen: a row of cells up or down, to its top
  // or its end.
  line_up,
  line_down,
  art_top,
  art_end,
};

// A key and the modifiers among Ctrl, Alt and the Windows key held with it
// (Shift never counts: '?' needs it on most layouts).
struct KeyChord {
  KeyCode key = 0;
  int mods = 0;
};

struct StudioKey {
  StudioCommand command;
  std::array<KeyChord, 2> chords;  // key 0: none
  std::string_view keys;           // as the help names them; "" where the row above names them too
  std::string_view meaning;
  bool joined = false;  // shown on the line of the row above, after its keys and its meaning
};

std::span<const StudioKey> StudioKeys();

// The row a key press calls up, or nullptr; the mode keys are the mode
// table's, pressed alone.
const StudioKey* StudioKeyOf(const WindowKeyPress& press);

// The mode keys as the help names them: "1-7".
std::string ModeKeysShown();

// The key help, a line a row ("Tab          all modes side by side"), the
// last saying which keys close it. A front end that has only some of the
// commands (the browser page) names those: a row is left out unless
// `offered` says yes to its command.
std::vector<std::string> KeyHelpLines(bool (*offered)(StudioCommand) = nullptr);

}  // namespace retroview
