#include "render/text/picture_as_text.h"

#include <algorithm>
#include <limits>

#include "render/palette/color_space.h"
#include "render/text/code_page_437.h"

namespace retroview {
namespace {

using Rgb3 = std::array<float, 3>;
Rgb3 operator+(const Rgb3& p, const Rgb3& q) { return {p[0] + q[0], p[1] + q[1], p[2] + q[2]}; }
Rgb3 operator-(const Rgb3& p, const Rgb3& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
Rgb3 operator*(float k, const Rgb3& p) { return {k * p[0], k * p[1], k * p[2]}; }
float Dot(const Rgb3& p, const Rgb3& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

// The blur both the picture and the glyphs are seen through: 1-2-1 across
// and down, the edges repeated.
template <typename Value>
std::vector<Value> Blurred(const std::vector<Value>& values, int width, int height) {
  std::vector<Value> across(values.size()), out(values.size());
  const auto index = [&](int x, int y) {
    return static_cast<size_t>(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1));
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      across[index(x, y)] =
          0.25f * values[index(x - 1, y)] + 0.5f * values[index(x, y)] + 0.25f * values[index(x + 1, y)];
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out[index(x, y)] = 0.25f * across[index(x, y - 1)] + 0.5f * across[index(x, y)] + 0.25f * across[index(x, y + 1)];
  return out;
}

// Codes a picture is not drawn with: the two blanks beside the space, and
// the bytes that a text stream (ANSI art, a terminal) acts on instead of
// drawing, so that every form of the screen holds the same cells.
bool IsLeftOut(uint8_t character) { return character == 0xFF || IsActedOnInText(character); }

bool IsBlockCharacter(uint8_t character) {
  return std::find(kBlockCharacters.begin(), kBlockCharacters.end(), character) != kBlockCharacters.end();
}

// How many glyphs the quick look keeps for the closer one, beside the
// blocks and shades, which are always looked at closely.
constexpr size_t kCloserLooks = 6;

}  // namespace

TextCellChooser::TextCellChooser(const GlyphFont& font, const TextLook& look, const std::array<uint32_t, 16>& colors,
                                 TextGlyphs glyphs)
    : cell_width_(look.cell_width), cell_height_(font.height), backgrounds_(look.bright_background ? 16 : 8) {
  for (size_t i = 0; i < 16; ++i) {
    const uint8_t rgb[3] = {static_cast<uint8_t>(colors[i] >> 16), static_cast<uint8_t>(colors[i] >> 8),
                            static_cast<uint8_t>(colors[i])};
    const Linear c = LinearOf(rgb);
    palette_[i] = {c.r, c.g, c.b};
  }
  std::vector<std::vector<float>> looks;
  // The blocks first, so that a glyph drawn like one of them (a blank that a
  // font lacks) gives way to it.
  std::vector<uint8_t> codes(kBlockCharacters.begin(), kBlockCharacters.end());
  for (int code = 0; code < 256; ++code)
    if (!IsBlockCharacter(static_cast<uint8_t>(code))) codes.push_back(static_cast<uint8_t>(code));
  for (const uint8_t character : codes) {
    if (IsLeftOut(character) || (glyphs == TextGlyphs::blocks && !IsBlockCharacter(character))) continue;
    std::vector<float> dots(static_cast<size_t>(cell_width_ * cell_height_));
    for (int y = 0; y < cell_height_; ++y)
      for (int x = 0; x < cell_width_; ++x)
        dots[static_cast<size_t>(y * cell_width_ + x)] = DotLit(font, character, x, y) ? 1.0f : 0.0f;
    // Glyphs that look alike are one choice, the first code's.
    if (std::find(looks.begin(), looks.end(), dots) != looks.end()) continue;
    looks.push_back(dots);
    GlyphShape shape;
    shape.character = character;
    for (size_t i = 0; i < dots.size(); ++i)
      if (dots[i] != 0) shape.lit.push_back(static_cast<int>(i));
    shape.seen = Blurred(dots, cell_width_, cell_height_);
    for (const float m : shape.seen) {
      shape.lit_lit += m * m;
      shape.lit_dark += m * (1 - m);
      shape.dark_dark += (1 - m) * (1 - m);
    }
    shapes_.push_back(std::move(shape));
  }
  for (size_t s = 0; s < looks.size(); ++s)
    for (size_t t = 0; t < looks.size(); ++t) {
      bool inverse = true;
      for (size_t i = 0; i < looks[s].size() && inverse; ++i) inverse = looks[s][i] != looks[t][i];
      if (inverse) shapes_[s].inverse = static_cast<int>(t);
    }
}

TextCell TextCellChooser::Canonical(size_t shape, size_t foreground, size_t background) const {
  const GlyphShape& glyph = shapes_[shape];
  const size_t dots = static_cast<size_t>(cell_width_ * cell_height_);
  const bool flat = foreground == background || glyph.lit.empty() || glyph.lit.size() == dots;
  if (flat) {
    // One colour: a blank on it where it can be a background, else a full
    // block in it.
    const size_t color = glyph.lit.empty() ? background : foreground;
    if (color < static_cast<size_t>(backgrounds_)) return {0x20, static_cast<uint8_t>(color << 4)};
    return {0xDB, static_cast<uint8_t>(color)};
  }
  const TextCell chosen{glyph.character, static_cast<uint8_t>(foreground | background << 4)};
  if (glyph.inverse < 0 || foreground >= static_cast<size_t>(backgrounds_)) return chosen;
  const TextCell other{shapes_[static_cast<size_t>(glyph.inverse)].character,
                       static_cast<uint8_t>(background | foreground << 4)};
  return std::pair{other.character, other.attribute} < std::pair{chosen.character, chosen.attribute} ? other : chosen;
}

std::vector<TextCell> TextCellChooser::CellRow(std::span<const uint8_t> band, int width_px) const {
  const int w = cell_width_, h = cell_height_;
  std::vector<TextCell> cells(static_cast<size_t>(width_px / w));
  if (cells.empty()) return cells;

  std::array<float, 16> self{};
  std::array<std::array<float, 16>, 16> mixed{};
  for (size_t f = 0; f < 16; ++f) {
    self[f] = Dot(palette_[f], palette_[f]);
    for (size_t b = 0; b < 16; ++b) mixed[f][b] = Dot(palette_[f], palette_[b]);
  }
  const auto nearest_distance = [&](const Rgb3& c, int count) {
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      const Rgb3 d = c - palette_[i];
      best = std::min(best, Dot(d, d));
    }
    return best;
  };

  std::vector<Rgb3> linear(static_cast<size_t>(width_px * h));
  for (size_t i = 0; i < linear.size(); ++i)
    linear[i] = [&] {
      const Linear c = LinearOf(band.data() + 3 * i);
      return Rgb3{c.r, c.g, c.b};
    }();

  std::vector<Rgb3> dots(static_cast<size_t>(w * h));
  std::vector<std::pair<float, size_t>> ranked(shapes_.size());
  std::vector<size_t> closer;
  for (size_t column = 0; column < cells.size(); ++column) {
    Rgb3 total{}, seen_total{};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y * width_px) + column * static_cast<size_t>(w) + static_cast<size_t>(x);
        dots[static_cast<size_t>(y * w + x)] = linear[at];
        total = total + linear[at];
      }
    // The cell is seen blurred within itself, as its glyphs are: a cell can
    // only answer for its own dots.
    const std::vector<Rgb3> seen_dots = Blurred(dots, w, h);
    for (const Rgb3& dot : seen_dots) seen_total = seen_total + dot;
    // The quick look: each glyph with its lit and its dark dots in the
    // colours nearest their means, unblurred.
    const float n = static_cast<float>(w * h);
    for (size_t s = 0; s < shapes_.size(); ++s) {
      Rgb3 lit{};
      for (const int i : shapes_[s].lit) lit = lit + dots[static_cast<size_t>(i)];
      const float lit_count = static_cast<float>(shapes_[s].lit.size()), dark_count = n - lit_count;
      float score = 0;
      if (lit_count > 0) score += lit_count * nearest_distance((1 / lit_count) * lit, 16) - Dot(lit, lit) / lit_count;
      if (dark_count > 0) {
        const Rgb3 dark = total - lit;
        score += dark_count * nearest_distance((1 / dark_count) * dark, backgrounds_) - Dot(dark, dark) / dark_count;
      }
      ranked[s] = {score, s};
    }
    const size_t keep = std::min(kCloserLooks, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end());
    closer.clear();
    for (size_t k = 0; k < keep; ++k) closer.push_back(ranked[k].second);
    for (size_t s = 0; s < shapes_.size(); ++s)
      if (IsBlockCharacter(shapes_[s].character) && std::find(closer.begin(), closer.end(), s) == closer.end())
        closer.push_back(s);

    // The closer look: the blurred glyph in every pair of colours against the
    // blurred picture, the squared distance expanded so that a pair costs a
    // handful of products.
    float best = std::numeric_limits<float>::max();
    size_t chosen_shape = 0, chosen_foreground = 7, chosen_background = 0;
    for (const size_t s : closer) {
      const GlyphShape& shape = shapes_[s];
      Rgb3 lit{};
      for (size_t i = 0; i < seen_dots.size(); ++i) lit = lit + shape.seen[i] * seen_dots[i];
      const Rgb3 dark = seen_total - lit;
      std::array<float, 16> lit_dot{}, dark_dot{};
      for (size_t c = 0; c < 16; ++c) lit_dot[c] = Dot(palette_[c], lit), dark_dot[c] = Dot(palette_[c], dark);
      for (size_t f = 0; f < 16; ++f) {
        const float fore = shape.lit_lit * self[f] - 2 * lit_dot[f];
        for (size_t b = 0; b < static_cast<size_t>(backgrounds_); ++b) {
          const float e = fore + 2 * shape.lit_dark * mixed[f][b] + shape.dark_dark * self[b] - 2 * dark_dot[b];
          if (e < best) {
            best = e;
            chosen_shape = s, chosen_foreground = f, chosen_background = b;
          }
        }
      }
    }
    cells[column] = Canonical(chosen_shape, chosen_foreground, chosen_background);
  }
  return cells;
}

TextScreen PictureAsText(int width_px, int height_px, std::span<const uint8_t> rgb, const GlyphFont& font,
                         const TextLook& look, const std::array<uint32_t, 16>& colors, TextGlyphs glyphs) {
  const TextCellChooser chooser(font, look, colors, glyphs);
  TextScreen screen;
  screen.columns = width_px / look.cell_width;
  screen.rows = height_px / font.height;
  const size_t band_bytes = static_cast<size_t>(width_px) * static_cast<size_t>(font.height) * 3;
  for (int row = 0; row < screen.rows; ++row) {
    const std::vector<TextCell> cells =
        chooser.CellRow(rgb.subspan(static_cast<size_t>(row) * band_bytes, band_bytes), width_px);
    screen.cells.insert(screen.cells.end(), cells.begin(), cells.end());
  }
  return screen;
}

}  // namespace retroview
