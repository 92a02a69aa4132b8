// The console fonts as files: read whole (they are a few kilobytes) and
// unpacked where gzipped, as the system keeps them.
#include <zlib.h>

#include <array>
#include <fstream>
#include <vector>

#include "text/psf_font.h"

namespace retroview {
namespace {

// A console font is a few kilobytes; anything far larger is not one.
constexpr size_t kLargestFontFile = 1 << 20;
constexpr size_t kLargestFont = 4 << 20;

Result<std::vector<uint8_t>> Gunzipped(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Failure{"cannot unpack it"};
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::array<uint8_t, 16384> chunk;
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = chunk.size();
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
    if (out.size() > kLargestFont) status = Z_MEM_ERROR;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return Failure{"its compressed data is damaged"};
  return out;
}

}  // namespace

Result<PsfFont> LoadPsfFont(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Failure{"cannot be opened"};
  std::vector<uint8_t> bytes;
  std::array<char, 16384> chunk;
  while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0) {
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + file.gcount());
    if (bytes.size() > kLargestFontFile) return Failure{"too large for a console font"};
  }
  if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
    Result<std::vector<uint8_t>> inflated = Gunzipped(bytes);
    if (!inflated) return Failure{inflated.why()};
    return ParsePsfFont(*inflated);
  }
  return ParsePsfFont(bytes);
}

}  // namespace retroview
