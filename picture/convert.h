#pragma once
// What is done to a picture on its way to an RGB file: fitted to a screen or
// scaled to a size, and perhaps laid on black at the screen's full size; all
// as the rows come, so that shrinking a large picture needs a few rows of it,
// never the whole.

#include <optional>
#include <span>

#include "format/screens.h"
#include "picture/adjust.h"
#include "picture/input_stream.h"
#include "picture/picture.h"
#include "picture/resample.h"
#include "picture/rows.h"
#include "picture/screen_shape.h"
#include "picture/text_art.h"

namespace retroview {

// What is done to the picture on the way: the light the scaling averages
// in, the adjustments (made to the scaled picture before it is laid on
// black), and how far it is decoded.
struct Treatment {
  FitLight light = FitLight::linear;  // --fit-light
  Adjustments adjustments;
  // Decoded at the full size even where the decoder could shrink the picture
  // on the way (see DecodeHint): for comparing, or for the last bit of
  // sharpness.
  bool full_decoding = false;
  // Of an animation, the frame taken (0 the first), as a player shows it.
  int frame = 0;
  // Of text art taller than a screen, the rows a screen of it shows.
  TextArtRows text_rows;
  // Whether a picture is fitted as a screen of the period (screen_shape.h).
  PixelRule pixels = PixelRule::automatic;
  // The pixels' shape where the picture's own file gave it but the bytes
  // decoded here cannot (the page hands the core pixels the browser
  // decoded: stored_facts.h); nothing: the decoder's.
  std::optional<PictureSize> stored_pixel_shape;
  // Fitted to a screen, the picture covers it, cropped to the screen about
  // its centre (--cover), instead of fitting inside it with black bars.
  bool cover = false;
  friend bool operator==(const Treatment&, const Treatment&) = default;
};

struct Conversion {
  const ScreenFacts* fit_screen = nullptr;  // fit to this screen (rgbconv --fit)
  std::optional<PictureSize> exact_size;    // or scale to this size (--size)
  // With fit_screen: centred on black at the screen's full size (--pad); where
  // the margin is odd, the extra pixel goes to the right or the bottom. A
  // picture that covers the screen (treatment.cover) is cropped to it
  // instead, so that it is the screen's size with --pad or without; where
  // the spill is odd, the extra pixel is cut on the right or the bottom.
  bool pad = false;
  Treatment treatment;
};

// Reads the picture from `stream` and hands the converted one to `output`:
// Start once its header is read, then every row, then Finish. Throws
// PictureError for a picture that cannot be read or scaled,
// PictureInterrupted, and whatever `output` throws.
void ConvertPicture(PictureStream& stream, const Conversion& conversion, PictureOutput& output);

// The picture fitted and padded to each of `screens` (as `--fit --pad`) into
// the output of the same place, in one reading of the stream: decoded once,
// every row handed to each screen's scaling as it comes. Only for a picture
// stored upright (returns false, having written nothing, for one that Exif
// turns, or a screen enlarged in blocks that could be taken as more than one
// screen: the caller converts it screen by screen). Throws as ConvertPicture.
[[nodiscard]] bool ConvertPictureForScreens(PictureStream& stream, std::span<const ScreenFacts* const> screens,
                                            std::span<PictureOutput* const> outputs, const Treatment& treatment = {});

}  // namespace retroview
