/*
 * Tries each of the sixteen candidates for colour 0: the RGB bytes come from memory or else from
 * the path, and the colour with the smallest mixing shortfall, summed over the same sampled
 * pixels, wins.
 */
#include "show/auto_background.h"

#include <fstream>
#include <iterator>

#include "format/rgb_header.h"
#include "pc/hardware/video_adapter.h"
#include "render/palette/color_space.h"
#include "render/palette/palette_mapping.h"

namespace retroview {

int ChooseBackground(const PictureSource& source, const ModeFacts& mode) {
  std::vector<uint8_t> read;
  const std::vector<uint8_t>* bytes = source.memory.get();
  if (bytes == nullptr) {
    std::ifstream in(source.path, std::ios::binary);
    read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes = &read;
  }
  // A file that cannot be opened leaves the buffer empty and so ends here too.
  if (bytes->size() < kRgbHeaderBytes) return 0;
  const size_t pixels = (bytes->size() - kRgbHeaderBytes) / 3;
  // Every seventh pixel is plenty for a choice among sixteen, and cycles
  // through the columns of any width.
  constexpr size_t kStride = 7;
  const uint8_t mode_control = mode.bios_mode == 0x05 ? 0x2E : 0x2A;
  int best = 0;
  double best_shortfall = -1;
  for (int background = 0; background < 16; ++background) {
    // The mode's high nibble stays and the candidate replaces the low one: 0x30 with 5 gives 0x35.
    const std::array<uint8_t, 4> rgbi =
        CgaFourColors(mode_control, static_cast<uint8_t>((mode.color_select & 0xF0) | background));
    uint32_t colors[4];
    for (int i = 0; i < 4; ++i) colors[i] = RgbiColorRgb(rgbi[static_cast<size_t>(i)]);
    const ScreenColors screen = MakeScreenColors(colors, 4);
    double shortfall = 0;
    for (size_t i = 0; i < pixels; i += kStride)
      shortfall += ChoosePairMix(screen, LinearOf(&(*bytes)[kRgbHeaderBytes + 3 * i])).shortfall;
    // The strict comparison leaves a tie with the lower number, so without pixels the answer is 0.
    if (best_shortfall < 0 || shortfall < best_shortfall) {
      best_shortfall = shortfall;
      best = background;
    }
  }
  return best;
}

}  // namespace retroview
