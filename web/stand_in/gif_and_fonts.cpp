// What the page's build does without giflib and zlib: it saves no GIF (the
// page offers PNG and PCX), and reads no font files from a desktop, so the
// sheet is lettered in the studio's own letters.
#include <stdexcept>

#include "capture/export_gif.h"
#include "control/cli/pcf_font.h"

namespace retroview {

std::vector<uint8_t> ScreenGif(const VideoAdapter&) { throw std::runtime_error("the page saves PNG and PCX, not GIF"); }

std::optional<BitmapFont> ReadPcfFont(const std::string&) { return std::nullopt; }

}  // namespace retroview
