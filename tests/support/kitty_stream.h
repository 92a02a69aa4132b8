#pragma once
// Kitty graphics escapes taken apart as a terminal would: the chunks of one
// image, their base64 joined and decoded by coreutils, inflated by zlib.
#include <string>
#include <vector>

#include "support/external_reader.h"

namespace retroview::testing {

struct KittyChunk {
  std::string keys, payload;  // before and after the ';'
};

// The escapes of `stream`, each ESC _ G ... ESC \. Throws std::runtime_error
// where the stream is anything else.
std::vector<KittyChunk> KittyChunks(const std::string& stream);

// The picture the chunks of one image carry (the first chunk's s= and v=
// its size; o=z deflated), decoded in `dir`.
RgbPicture KittyPicture(const std::vector<KittyChunk>& chunks, const std::string& dir);

}  // namespace retroview::testing
