#pragma once
// The tube's curved glass: the flat picture bent as the bulging glass
// shows it, its edges bowed and its corners rounded, black beyond.
#include <cstdint>

namespace retroview {

// Bends the picture (0xRRGGBB, width x height) in place, on up to `threads` threads.
void CurveGlass(uint32_t* rgb, int width, int height, int threads);

}  // namespace retroview
