#pragma once
// The screenshot: the adapter's screen as an indexed-colour PNG, the palette
// the colours shown now in colour-number order, the smallest bit depth that
// holds them, and a pHYs chunk giving the pixel aspect of the 4:3 screen so
// that picture viewers show it as the CRT did.
//
// At the mode's own resolution unless enlarged: most viewers and every
// browser ignore pHYs, so an enlarged copy makes every screen pixel a block of
// N times the screen's block factors (SquarestBlockFactors: Hercules 2x3,
// CGA 2x5, EGA 3x4, VGA 1x1, VGA 320x200 5x6). The blocks are all of one size,
// so dither patterns stay even; the shape left is within a few percent of
// 4:3 (Hercules 3.4 % too wide, CGA 4.0 % too narrow, EGA 2.9 % too wide, the
// VGA screens exact), and the enlarged copy's pHYs gives what remains.
#include <cstdint>
#include <string>
#include <vector>

#include "format/screens.h"
#include "io/result.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

// The largest N of an enlarged screenshot: Hercules at 8 is 11520x8352.
inline constexpr int kMaxScreenshotEnlargement = 8;

// How big every screen pixel is in the PNG: 1x1 for enlargement 0, else
// N times the screen's block factors.
BlockFactors ScreenshotBlock(const VideoAdapter& adapter, int enlargement);

// The pHYs aspect of the PNG: 3W:4H reduced of the PNG's own width and
// height, so that a viewer honouring it shows the picture 4:3 exactly.
PixelAspect ScreenshotPixelAspect(const VideoAdapter& adapter, int enlargement);

// The PNG's bytes. `enlargement` is 0 (the mode's own resolution) or
// 1 .. kMaxScreenshotEnlargement. Throws std::invalid_argument outside a
// graphics mode or for another enlargement, std::runtime_error if libpng
// fails (only when memory runs out).
std::vector<uint8_t> ScreenPng(const VideoAdapter& adapter, int enlargement = 0);

// Writes the file as every output file of the project is written (see
// output_file.h): whole or not at all, devices and FIFOs in place, links
// written through. The screenshot setting has no way to force: a read-only
// file is left as it is and reported. A wait for a slow FIFO reader gives up
// once `interrupt_fd` is readable. On failure (also outside a graphics mode
// or for another enlargement) says why (the cause alone, without the path).
Result<Done> WriteScreenshot(const VideoAdapter& adapter, const std::string& path, int interrupt_fd,
                             int enlargement = 0);

}  // namespace retroview
