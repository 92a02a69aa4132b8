// Text art as the picture its cells make: drawn in the file's font or the
// system's VGA font, in its own or the sixteen text colours, so that art
// of 80x25 cells is a 720x400 picture, the VGA text screen cell for cell.

#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/text_art.h"
#include "render/text/draw_text.h"
#include "text/psf_font.h"

namespace retroview {
namespace {

struct TextArtDecoder : PictureDecoder {
  void ReadRows(RowSink& sink) override {
    std::vector<uint8_t> row(static_cast<size_t>(pixels.width) * 3);
    for (int y = 0; y < pixels.height; ++y) {
      const uint8_t* numbers = pixels.colors.data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width);
      for (int x = 0; x < pixels.width; ++x) {
        const uint32_t rgb = color_numbers[numbers[x]];
        row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(rgb >> 16);
        row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(rgb >> 8);
        row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(rgb);
      }
      sink.Row(row.data());
    }
  }
  TextPixels pixels;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenTextArt(PictureStream& stream, TextArtKind kind, const TextArtRows& rows) {
  const std::vector<uint8_t> file = ReadToEnd(stream);
  TextArt art = DecodeTextArt(file, kind);
  KeepTextArtRows(art.screen, rows);
  GlyphFont font;
  if (art.font) {
    font = *art.font;
  } else {
    const int height = art.font_height == 8 || art.font_height == 14 ? art.font_height : 16;
    Result<GlyphFont> loaded = LoadTextFont(height);
    if (!loaded) throw PictureError("cannot be drawn: " + loaded.why());
    font = std::move(*loaded);
  }
  // Art taller than a picture can be is its first rows, as many as fit.
  const int fitting_rows = kMaxRgbSidePx / font.height;
  if (art.screen.rows > fitting_rows) {
    art.screen.rows = fitting_rows;
    art.screen.cells.resize(static_cast<size_t>(fitting_rows) * static_cast<size_t>(art.screen.columns));
  }
  auto decoder = std::make_unique<TextArtDecoder>();
  // A still picture: blinking cells as the blink's lit half shows them.
  decoder->pixels = DrawText(art.screen, font, art.look, true);
  decoder->size = {decoder->pixels.width, decoder->pixels.height};
  decoder->color_numbers.assign(art.colors.begin(), art.colors.end());
  return decoder;
}

}  // namespace retroview
