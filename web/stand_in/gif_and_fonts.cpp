// What the page's build does without giflib and zlib: it saves no GIF (the
// page offers PNG and PCX), and reads its fonts from what it carries: the
// desktop's font files and the console fonts of the text modes,
// uncompressed by the build, under /fonts (see
// web/CMakeLists.txt).
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "capture/export_gif.h"
#include "frames/pcf_font.h"
#include "text/psf_font.h"

namespace retroview {

std::vector<uint8_t> ScreenGif(const VideoAdapter&) { throw std::runtime_error("the page saves PNG and PCX, not GIF"); }

namespace {

// A font the build carried, by the name of the system's file it was made
// from; empty where it carried none.
std::vector<uint8_t> CarriedFont(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
  std::ifstream file("/fonts/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

std::optional<BitmapFont> ReadPcfFont(const std::string& path) {
  const std::vector<uint8_t> bytes = CarriedFont(path);
  if (bytes.empty()) return std::nullopt;
  return ParsePcfFont(bytes);
}

Result<PsfFont> LoadPsfFont(const std::string& path) {
  const std::vector<uint8_t> bytes = CarriedFont(path);
  if (bytes.empty()) return Failure{"is not carried by the page"};
  return ParsePsfFont(bytes);
}

}  // namespace retroview
