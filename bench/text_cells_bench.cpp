// A photograph already fitted to the VGA's 80x25 text screen (720x400)
// drawn in cells: over all 256 glyphs and over the blocks and shades alone,
// in the 9x16 VGA font and the sixteen text colours. The photograph is
// skimage's astronaut where python3-skimage is installed (its data folder),
// else a made-up landscape of gradients and edges.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "pc/hardware/video_adapter.h"
#include "picture/convert.h"
#include "picture/input_stream.h"
#include "picture/rows.h"
#include "render/text/picture_as_text.h"
#include "text/psf_font.h"

namespace retroview {
namespace {

constexpr int kWidth = 720, kHeight = 400;

struct Collected : PictureOutput {
  void Start(PictureSize) override {}
  void Row(const uint8_t* rgb) override { rows.insert(rows.end(), rgb, rgb + 3 * kWidth); }
  std::vector<uint8_t> rows;
};

std::vector<uint8_t> FittedPhoto() {
  const char* astronaut = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";
  if (std::filesystem::exists(astronaut)) {
    PictureStream stream;
    OpenPictureStream(astronaut, -1, stream);
    Conversion conversion;
    conversion.fit_screen = &FactsOf(Screen::vga_text);
    conversion.pad = true;
    Collected out;
    ConvertPicture(stream, conversion, out);
    if (out.rows.size() == size_t{3} * kWidth * kHeight) return out.rows;
  }
  std::vector<uint8_t> rgb(size_t{3} * kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgb[3 * (size_t(y) * kWidth + size_t(x))];
      const bool sky = y < 150 + 40 * std::sin(x / 60.0);
      p[0] = static_cast<uint8_t>(sky ? 90 + y / 3 : 40 + x / 6);
      p[1] = static_cast<uint8_t>(sky ? 140 + y / 4 : 120 - y / 5);
      p[2] = static_cast<uint8_t>(sky ? 230 : 30 + (x * y) % 60);
    }
  return rgb;
}

// The sixteen text colours, as the CGA's RGBI lines give them.
std::array<uint32_t, 16> TextColors() {
  std::array<uint32_t, 16> colors{};
  for (uint8_t c = 0; c < 16; ++c) colors[c] = RgbiColorRgb(c);
  return colors;
}

void PhotoAsText(benchmark::State& state) {
  const std::vector<uint8_t> photo = FittedPhoto();
  const Result<GlyphFont> font = LoadTextFont(16);
  if (!font) {
    state.SkipWithError(font.why().c_str());
    return;
  }
  const TextGlyphs glyphs = state.range(0) != 0 ? TextGlyphs::all : TextGlyphs::blocks;
  for (auto _ : state) {
    const TextScreen screen = PictureAsText(kWidth, kHeight, photo, *font, TextLook{9, false}, TextColors(), glyphs);
    benchmark::DoNotOptimize(screen.cells.data());
  }
}
BENCHMARK(PhotoAsText)->Arg(1)->Arg(0)->ArgName("all_glyphs")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace retroview
