#pragma once
// An animation written in a mode as an animated GIF: every frame fitted to
// the mode's screen and drawn on a PC of its own, each encoded as it comes,
// so that only a frame and the one before it are held, besides a bounded
// sample of the frames. Where the mode chooses a palette, the colours are
// counted on the sample, so that one palette serves every frame (and where
// all the frames' colours together are few enough, each keeps its own);
// where it dithers, the ordered dither places the same colour in the same
// pattern in every frame, so that still parts stay still. The diffusion,
// whose patterns depend on everything before them, keeps each pixel whose
// picture did not change from the frame before as it was.
#include <cstdint>
#include <vector>

#include "format/modes.h"
#include "io/interrupts.h"
#include "io/result.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"
#include "render/picture_look.h"
#include "show/load_picture.h"

namespace retroview {

// At most this many bytes of fitted frames are held from the first pass
// over them (where all fit, they are not decoded again); the palette is
// chosen on all of them or, for a long animation, on frames evenly spread
// over it.
inline constexpr uint64_t kAnimationSampleBytes = uint64_t{24} << 20;
// The pixels the palette is chosen on at most (each frame's road counts
// them again), three bytes each.
inline constexpr uint64_t kAnimationCountedPixels = uint64_t{1} << 21;

struct AnimationDrawing {
  const MachineSettings& settings;
  const Interrupts& interrupts;
  const ModeFacts& mode;
  PictureLook look;
  int background = 0;  // or kAutoBackground, chosen once for all the frames
  int threads = 1;
  MonitorTint tint = MonitorTint::white;
};

struct AnimationFile {
  std::vector<uint8_t> gif;
  VideoAdapter first_screen;  // untinted, for the palette files beside it
};

// The animated GIF of the picture, whose frames are counted (CountFrames),
// with each frame's delay and the picture's loop count; or why not. Each
// frame is decoded once, or twice where the sample cannot hold them all.
// Throws the RunEnd of a termination signal.
Result<AnimationFile> AnimationGif(const LoadedPicture& picture, const AnimationDrawing& drawing);

}  // namespace retroview
