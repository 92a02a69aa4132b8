#pragma once
// The loupe's frame: a screen's pixels in whole blocks where the loupe
// places them (format/loupe.h), made at the surface's size and shown pixel
// for pixel.
#include "format/loupe.h"
#include "frames/canvas.h"

namespace retroview {

// `screen` (one canvas pixel a screen pixel, in its monitor's colours) in
// the blocks of `placed`, on black, in a canvas of `width` x `height`.
Canvas LoupeCanvas(const Canvas& screen, const LoupePlacement& placed, int width, int height);

}  // namespace retroview
