/*
 * Splits a stream of kitty graphics escapes into keys and payload, then rebuilds the picture from
 * them. KittyPicture joins the payloads in order, has the shell's base64 decode them from a file
 * in `dir`, and takes size and compression from the first chunk's keys alone. Both the deflated
 * and the plain path must yield exactly width * height * 3 bytes.
 */
#include "support/kitty_stream.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

int KeyValue(const std::string& keys, const std::string& key) {
  // The added comma makes the key match only at the start of an item, and makes `at` the key's own
  // index in `keys`: in a=T,s=10 the key s is found at 4, and its value starts at 4 + 1 + 1 = 6.
  const size_t at = ("," + keys).find("," + key + "=");
  if (at == std::string::npos) throw std::runtime_error("no " + key + "= in " + keys);
  return std::atoi(keys.c_str() + at + key.size() + 1);
}

}  // namespace

std::vector<KittyChunk> KittyChunks(const std::string& stream) {
  std::vector<KittyChunk> chunks;
  size_t at = 0;
  while (at < stream.size()) {
    if (stream.compare(at, 3, "\x1b_G") != 0) throw std::runtime_error("no ESC _ G at " + std::to_string(at));
    const size_t end = stream.find("\x1b\\", at);
    const size_t semicolon = stream.find(';', at);
    // A missing semicolon is npos, which is greater than any `end`, so it throws here too.
    if (end == std::string::npos || semicolon > end) throw std::runtime_error("unterminated escape");
    chunks.push_back({stream.substr(at + 3, semicolon - at - 3), stream.substr(semicolon + 1, end - semicolon - 1)});
    // Past the two bytes of ESC \, where the next escape must begin.
    at = end + 2;
  }
  return chunks;
}

RgbPicture KittyPicture(const std::vector<KittyChunk>& chunks, const std::string& dir) {
  if (chunks.empty()) throw std::runtime_error("no chunks");
  std::string data;
  for (const KittyChunk& chunk : chunks) data += chunk.payload;
  WriteFile(dir + "/kitty.b64", data);
  const RunResult decoded = RunProgram("/bin/sh", {"-c", "base64 -d < '" + dir + "/kitty.b64'"}, {});
  if (decoded.exit_status != 0) throw std::runtime_error("base64 -d failed: " + decoded.err);
  RgbPicture picture;
  picture.width = KeyValue(chunks.front().keys, "s");
  picture.height = KeyValue(chunks.front().keys, "v");
  std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
  if (chunks.front().keys.find("o=z") != std::string::npos) {
    // Goes in as the room available and comes back as the bytes written: too much data fails in
    // uncompress, too little in the comparison.
    uLongf size = static_cast<uLongf>(rgb.size());
    if (uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(decoded.out.data()),
                   static_cast<uLong>(decoded.out.size())) != Z_OK ||
        size != rgb.size())
      throw std::runtime_error("the pixels do not inflate to the image's size");
  } else {
    if (decoded.out.size() != rgb.size()) throw std::runtime_error("the pixels are not the image's size");
    rgb.assign(decoded.out.begin(), decoded.out.end());
  }
  for (size_t i = 0; i < rgb.size(); i += 3) picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return picture;
}

}  // namespace retroview::testing
