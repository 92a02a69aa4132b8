#pragma once
// One picture drawn in one mode on an emulated PC of its own, with no window:
// the same roads the dialogue takes, the screen they leave kept.
#include <string>
#include <vector>

#include "format/modes.h"
#include "io/result.h"
#include "pc/machine.h"
#include "render/picture_look.h"

namespace retroview {

// --background auto: the one of the sixteen that shows the picture best.
inline constexpr int kAutoBackground = -1;

// The RGB file a road reads: an RGB file named on the command line is read
// from the host's disk as the dialogue reads it; any other picture has been
// made into an RGB file in memory.
struct PictureSource {
  std::string name;  // as messages and the window's title show it
  std::string path;  // on the host's disk; empty when in memory
  MemoryFile memory;
  std::vector<uint32_t> color_numbers;  // an indexed picture's palette, in order (Viewer::color_numbers)
  // Of a frame of an animation in memory, the frames its colours are
  // counted on (Viewer::palette_sample); empty for a picture alone.
  MemoryFile palette_sample;
};

// A termination signal that arrives meanwhile ends the run: it is thrown on
// as the RunEnd that carries it.
// The adapter as the road left it, or why the picture could not be drawn.
// `look` is how the road brings the picture's colours to the screen's;
// `background` colour 0 of CGA's four-colour modes (0..15, or
// kAutoBackground for the one that shows the picture best); `threads` how
// many threads the road may draw with at once (the screen is the same with
// any number).
Result<VideoAdapter> DrawInMode(MachineSettings settings, const Interrupts& interrupts, const PictureSource& source,
                                const ModeFacts& mode, const PictureLook& look, int background = 0, int threads = 1);

// The machine's cores, at least 1: the threads for a screen drawn while
// nothing else is being drawn.
int EveryCore();

}  // namespace retroview
