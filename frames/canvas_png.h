#pragma once
// A canvas of the studio's own making as a full-colour PNG (the sheet of
// all modes saved by S).
#include <cstdint>
#include <vector>

#include "frames/canvas.h"

namespace retroview {

// The PNG's bytes; empty where libpng refuses (never for a canvas that has
// pixels).
std::vector<uint8_t> CanvasPng(const Canvas& canvas);

}  // namespace retroview
