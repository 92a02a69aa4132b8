#pragma once
// What a PNG's or a GIF's headers say beside the pixels, read without
// decoding them: the palette in the order of its colour numbers and the
// pixels' shape. For a picture whose pixels were decoded elsewhere (the
// browser page hands the core what the browser decoded), so that it is
// fitted and numbered as the decoders' own reading would have it.
#include <cstdint>
#include <span>
#include <vector>

#include "picture/picture.h"

namespace retroview {

struct StoredFacts {
  std::vector<uint32_t> color_numbers;  // as PictureDecoder::color_numbers
  PictureSize pixel_shape{1, 1};        // as PictureDecoder::pixel_shape
};

// Nothing known for bytes of another format, or where they are damaged.
StoredFacts StoredFactsOf(std::span<const uint8_t> bytes);

}  // namespace retroview
