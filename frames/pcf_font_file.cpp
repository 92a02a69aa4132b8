// Reading a font file from the disk, compressed or not; apart from the
// parsing, so that a build without zlib (the browser page's) parses fonts
// it carries itself.
#include "frames/pcf_font.h"

#include <zlib.h>

namespace retroview {

std::optional<BitmapFont> ReadPcfFont(const std::string& path) {
  // gzread reads a file that is not compressed as it is.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<uint8_t> bytes;
  constexpr size_t kMaxFontBytes = size_t{16} << 20;
  uint8_t chunk[1 << 16];
  for (int got; (got = gzread(file, chunk, sizeof chunk)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > kMaxFontBytes) break;
  }
  gzclose(file);
  if (bytes.size() > kMaxFontBytes) return std::nullopt;
  return ParsePcfFont(bytes);
}

}  // namespace retroview
