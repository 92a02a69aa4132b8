#pragma once
// Writing a picture as an RGB file or as a PNG.

#include <cstddef>
#include <functional>

#include "picture/picture.h"

namespace retroview {

enum class OutputFormat { kRgb, kPng };

// Takes the encoded bytes in order; throws to stop the encoding (a failed
// write), and the throw reaches the encoder's caller.
using ByteSink = std::function<void(const void* data, size_t size)>;

void EncodeRgb(const Picture& picture, const ByteSink& sink);
void EncodePng(const Picture& picture, const ByteSink& sink);

}  // namespace retroview
