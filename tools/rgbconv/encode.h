#pragma once
// Writing a picture as an RGB file or as a PNG.

#include "tools/rgbconv/output.h"
#include "tools/rgbconv/picture.h"

namespace rgbconv {

enum class OutputFormat { kRgb, kPng };

void EncodeRgb(const Picture& picture, PendingOutput& output);
void EncodePng(const Picture& picture, PendingOutput& output);

}  // namespace rgbconv
