#include "render/text/picture_as_text.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "render/palette/color_space.h"
#include "render/text/code_page_437.h"

namespace retroview {
namespace {

struct Rgb3 {
  float r = 0, g = 0, b = 0;
};
Rgb3 operator+(Rgb3 p, Rgb3 q) { return {p.r + q.r, p.g + q.g, p.b + q.b}; }
Rgb3 operator-(Rgb3 p, Rgb3 q) { return {p.r - q.r, p.g - q.g, p.b - q.b}; }
Rgb3 operator*(float k, Rgb3 p) { return {k * p.r, k * p.g, k * p.b}; }
float Dot(Rgb3 p, Rgb3 q) { return p.r * q.r + p.g * q.g + p.b * q.b; }

// The blur both the picture and the glyphs are seen through: 1-2-1 across
// and down, the edges repeated.
std::vector<float> Blurred(const std::vector<float>& values, int width, int height, int channels) {
  std::vector<float> across(values.size()), out(values.size());
  const auto at = [&](const std::vector<float>& v, int x, int y, int c) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return v[static_cast<size_t>((y * width + x) * channels + c)];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        across[static_cast<size_t>((y * width + x) * channels + c)] =
            0.25f * at(values, x - 1, y, c) + 0.5f * at(values, x, y, c) + 0.25f * at(values, x + 1, y, c);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c)
        out[static_cast<size_t>((y * width + x) * channels + c)] =
            0.25f * at(across, x, y - 1, c) + 0.5f * at(across, x, y, c) + 0.25f * at(across, x, y + 1, c);
  return out;
}

// A glyph as a cell's dots: which are lit, and the lit share of each dot
// once blurred, with the sums the colour choice needs.
struct GlyphShape {
  uint8_t character = 0;
  std::vector<int> lit;          // the lit dots' offsets in the cell
  std::vector<float> seen;       // blurred, per dot
  float lit_lit = 0, lit_dark = 0, dark_dark = 0;  // sums of m*m, m*(1-m), (1-m)*(1-m)
};

std::vector<GlyphShape> Shapes(const GlyphFont& font, const TextLook& look, TextGlyphs glyphs) {
  const int w = look.cell_width, h = font.height;
  std::vector<GlyphShape> shapes;
  std::vector<std::vector<float>> seen_dots;
  for (int code = 0; code < 256; ++code) {
    const auto character = static_cast<uint8_t>(code);
    if (glyphs == TextGlyphs::blocks &&
        std::find(kBlockCharacters.begin(), kBlockCharacters.end(), character) == kBlockCharacters.end())
      continue;
    std::vector<float> dots(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) dots[static_cast<size_t>(y * w + x)] = DotLit(font, character, x, y) ? 1.0f : 0.0f;
    // Two glyphs that look alike are one choice: the first code keeps it.
    if (std::find(seen_dots.begin(), seen_dots.end(), dots) != seen_dots.end()) continue;
    seen_dots.push_back(dots);
    GlyphShape shape;
    shape.character = character;
    for (size_t i = 0; i < dots.size(); ++i)
      if (dots[i] != 0) shape.lit.push_back(static_cast<int>(i));
    shape.seen = Blurred(dots, w, h, 1);
    for (const float m : shape.seen) {
      shape.lit_lit += m * m;
      shape.lit_dark += m * (1 - m);
      shape.dark_dark += (1 - m) * (1 - m);
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// How many glyphs the quick look keeps for the closer one, beside the
// blocks and shades, which are always looked at closely.
constexpr size_t kCloserLooks = 6;

}  // namespace

TextScreen PictureAsText(const TextPicture& picture, const GlyphFont& font, const TextLook& look,
                         const std::array<uint32_t, 16>& colors, TextGlyphs glyphs) {
  const int w = look.cell_width, h = font.height;
  TextScreen screen;
  screen.columns = picture.width / w;
  screen.rows = picture.height / h;
  screen.cells.resize(static_cast<size_t>(screen.columns * screen.rows));
  if (screen.cells.empty()) return screen;

  std::array<Rgb3, 16> palette;
  for (size_t i = 0; i < 16; ++i) {
    const uint8_t rgb[3] = {static_cast<uint8_t>(colors[i] >> 16), static_cast<uint8_t>(colors[i] >> 8),
                            static_cast<uint8_t>(colors[i])};
    const Linear c = LinearOf(rgb);
    palette[i] = {c.r, c.g, c.b};
  }
  const int backgrounds = look.bright_background ? 16 : 8;
  std::array<float, 16> self{};
  std::array<std::array<float, 16>, 16> mixed{};
  for (size_t f = 0; f < 16; ++f) {
    self[f] = Dot(palette[f], palette[f]);
    for (size_t b = 0; b < 16; ++b) mixed[f][b] = Dot(palette[f], palette[b]);
  }
  const auto nearest = [&](Rgb3 c, int count) {
    size_t best = 0;
    float best_distance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      const Rgb3 d = c - palette[i];
      const float distance = Dot(d, d);
      if (distance < best_distance) best_distance = distance, best = i;
    }
    return std::pair{best, best_distance};
  };

  std::vector<float> linear(static_cast<size_t>(picture.width * picture.height * 3));
  const std::array<float, 256>& of_byte = LinearOfByte();
  for (size_t i = 0; i < linear.size(); ++i) linear[i] = of_byte[picture.rgb[i]];
  const std::vector<float> seen = Blurred(linear, picture.width, picture.height, 3);
  const std::vector<GlyphShape> shapes = Shapes(font, look, glyphs);

  std::vector<Rgb3> dots(static_cast<size_t>(w * h)), seen_dots(dots.size());
  std::vector<std::pair<float, size_t>> quick(shapes.size());
  std::vector<size_t> closer;
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      Rgb3 total, seen_total;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t at = static_cast<size_t>(((row * h + y) * picture.width + column * w + x) * 3);
          const size_t i = static_cast<size_t>(y * w + x);
          dots[i] = {linear[at], linear[at + 1], linear[at + 2]};
          seen_dots[i] = {seen[at], seen[at + 1], seen[at + 2]};
          total = total + dots[i];
          seen_total = seen_total + seen_dots[i];
        }
      // The quick look: each glyph with its lit and dark dots in the colours
      // nearest their means, unblurred.
      const float n = static_cast<float>(w * h);
      for (size_t s = 0; s < shapes.size(); ++s) {
        Rgb3 lit;
        for (const int i : shapes[s].lit) lit = lit + dots[static_cast<size_t>(i)];
        const float lit_count = static_cast<float>(shapes[s].lit.size()), dark_count = n - lit_count;
        float score = 0;
        if (lit_count > 0) {
          const Rgb3 mean = (1 / lit_count) * lit;
          score += lit_count * nearest(mean, 16).second - Dot(lit, lit) / lit_count;
        }
        if (dark_count > 0) {
          const Rgb3 dark = total - lit;
          const Rgb3 mean = (1 / dark_count) * dark;
          score += dark_count * nearest(mean, backgrounds).second - Dot(dark, dark) / dark_count;
        }
        quick[s] = {score, s};
      }
      closer.clear();
      std::vector<std::pair<float, size_t>> ranked = quick;
      const size_t keep = std::min(kCloserLooks, ranked.size());
      std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end());
      for (size_t k = 0; k < keep; ++k) closer.push_back(ranked[k].second);
      for (size_t s = 0; s < shapes.size(); ++s)
        if (std::find(kBlockCharacters.begin(), kBlockCharacters.end(), shapes[s].character) != kBlockCharacters.end() &&
            std::find(closer.begin(), closer.end(), s) == closer.end())
          closer.push_back(s);

      // The closer look: the blurred glyph in every pair of colours against
      // the blurred picture, the squared distance expanded so that each pair
      // costs a handful of products.
      float best = std::numeric_limits<float>::max();
      TextCell chosen;
      for (const size_t s : closer) {
        const GlyphShape& shape = shapes[s];
        Rgb3 lit;
        for (size_t i = 0; i < seen_dots.size(); ++i) lit = lit + shape.seen[i] * seen_dots[i];
        const Rgb3 dark = seen_total - lit;
        std::array<float, 16> lit_dot{}, dark_dot{};
        for (size_t c = 0; c < 16; ++c) lit_dot[c] = Dot(palette[c], lit), dark_dot[c] = Dot(palette[c], dark);
        for (size_t f = 0; f < 16; ++f) {
          const float fore = shape.lit_lit * self[f] - 2 * lit_dot[f];
          for (size_t b = 0; b < static_cast<size_t>(backgrounds); ++b) {
            const float e = fore + 2 * shape.lit_dark * mixed[f][b] + shape.dark_dark * self[b] - 2 * dark_dot[b];
            if (e < best) {
              best = e;
              chosen = {shape.character, static_cast<uint8_t>(f | b << 4)};
            }
          }
        }
      }
      screen.at(column, row) = chosen;
    }
  }
  return screen;
}

}  // namespace retroview
