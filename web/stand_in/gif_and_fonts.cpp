// What the page's build does without giflib and zlib: it saves no GIF (the
// page offers PNG and PCX), and reads its fonts from what it carries: the
// desktop's font files, uncompressed by the build, under /fonts (see
// web/CMakeLists.txt).
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "capture/export_gif.h"
#include "frames/pcf_font.h"

namespace retroview {

std::vector<uint8_t> ScreenGif(const VideoAdapter&) { throw std::runtime_error("the page saves PNG and PCX, not GIF"); }

std::optional<BitmapFont> ReadPcfFont(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
  std::ifstream file("/fonts/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ParsePcfFont(bytes);
}

}  // namespace retroview
