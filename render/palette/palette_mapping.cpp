#include "render/palette/palette_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/dither_matrix.h"
#include "render/palette/portable_math.h"

namespace retroview {
namespace {

constexpr size_t kGridCells = size_t{1} << 18;  // 64 levels a channel

// The grid's 64 levels a channel are even steps of the cube root of linear
// light, as Oklab's lightness is: bytes 0 and 1 lie in different levels (in
// Oklab they are as far apart as 250 and 255 are in sRGB), and black and
// white are levels of their own.
int GridLevel(float linear) { return int(std::lround(CubeRoot(std::clamp(linear, 0.0f, 1.0f)) * 63)); }

const std::array<uint8_t, 256>& GridLevelOfByte() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> levels{};
    for (int v = 0; v < 256; ++v) levels[size_t(v)] = uint8_t(GridLevel(LinearOfByte()[size_t(v)]));
    return levels;
  }();
  return table;
}

size_t GridCell(const uint8_t* rgb) {
  const std::array<uint8_t, 256>& level = GridLevelOfByte();
  return size_t(level[rgb[0]]) << 12 | size_t(level[rgb[1]]) << 6 | size_t(level[rgb[2]]);
}

size_t GridCellOfLinear(const Linear& c) {
  return size_t(GridLevel(c.r)) << 12 | size_t(GridLevel(c.g)) << 6 | size_t(GridLevel(c.b));
}

// The colour a grid cell stands for.
Linear CellColor(size_t cell) {
  auto channel = [](size_t level) {
    const float root = float(level) / 63;
    return root * root * root;
  };
  return {channel(cell >> 12), channel((cell >> 6) & 63), channel(cell & 63)};
}

// The entry nearest in linear light: the diffusion's measure, in which the
// error it carries on is reckoned. Judged in Oklab instead, a dark target
// would take a lighter entry than its light calls for, and the error that
// leaves would come out as specks (measured: twice as far from the picture
// on the EGA's sixteen colours).
int NearestLinear(const ScreenColors& colors, const Linear& c) {
  int found = 0;
  float best = 1e30f;
  for (int i = 0; i < colors.size; ++i) {
    const Linear& p = colors.linear[size_t(i)];
    const float d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
    if (d < best) best = d, found = i;
  }
  return found;
}

// Diffusion judges the nearest entry in linear light, the plain nearest
// colour in Oklab.
int CachedNearest(PaletteMapping& mapping, size_t cell) {
  int16_t& found = mapping.nearest[cell];
  if (found < 0)
    found = int16_t(mapping.dither == Dither::diffusion ? NearestLinear(mapping.colors, CellColor(cell))
                                                        : NearestScreenColor(mapping.colors, OklabOf(CellColor(cell))));
  return found;
}

// The set of entries whose average comes near the cell's colour: each next
// entry is the one nearest to the colour plus a share of the error the
// entries so far leave, then the set is put in order of lightness, so that
// the thresholds lay the lighter entries on the higher thresholds as the
// period's dither did. With the whole error the average would be exact but
// would reach for far colours (an orange dot in a pale face); half of it
// keeps the mixture among near neighbours, and measured closer.
constexpr float kErrorShare = 0.5f;

const uint8_t* Pattern(PaletteMapping& mapping, size_t cell) {
  uint8_t* pattern = &mapping.patterns[cell * kPatternSteps];
  if (mapping.pattern_known[cell]) return pattern;
  const ScreenColors& colors = mapping.colors;
  const Linear goal = CellColor(cell);
  Linear error;
  for (int step = 0; step < kPatternSteps; ++step) {
    const Linear target = {goal.r + kErrorShare * error.r, goal.g + kErrorShare * error.g,
                           goal.b + kErrorShare * error.b};
    const int entry = NearestScreenColor(colors, OklabOf(target));
    pattern[step] = uint8_t(entry);
    const Linear& shown = colors.linear[size_t(entry)];
    error.r += goal.r - shown.r, error.g += goal.g - shown.g, error.b += goal.b - shown.b;
  }
  std::stable_sort(pattern, pattern + kPatternSteps,
                   [&colors](uint8_t p, uint8_t q) { return colors.lab[p].l < colors.lab[q].l; });
  mapping.pattern_known[cell] = 1;
  return pattern;
}

// The pairs of a fixed palette: each grid cell's pair is chosen once, the
// share for each pixel's own colour.
void MapRowByPairs(PaletteMapping& mapping, int y, const uint8_t* rgb, int num_pixels, uint8_t* out) {
  for (int x = 0; x < num_pixels; ++x) {
    const size_t cell = GridCell(rgb + 3 * x);
    int32_t& index = mapping.pair_of_cell[cell];
    if (index < 0) {
      index = int32_t(mapping.pairs.size());
      mapping.pairs.push_back(ChoosePairMix(mapping.colors, CellColor(cell)));
    }
    const PairMix& mix = mapping.pairs[size_t(index)];
    // The brighter colour on the higher thresholds, as in the patterns.
    const int steps = BrightSteps(mix, LinearOf(rgb + 3 * x), CellColor(cell));
    out[x] = DitherThreshold(x, y) >= 64 - steps ? mix.bright : mix.dark;
  }
}

void DiffuseRow(PaletteMapping& mapping, int y, const uint8_t* rgb, int num_pixels, uint8_t* out) {
  const size_t stride = size_t(mapping.width_px) + 2;
  // The row's errors at [1, width], the next row's after them; a pixel x sits
  // at x + 1, so that its neighbours on either side are always there.
  Linear* here = &mapping.errors[(size_t(y) & 1) * stride];
  Linear* below = &mapping.errors[(~size_t(y) & 1) * stride];
  std::fill(below, below + stride, Linear{});
  const bool leftwards = (y & 1) != 0;
  for (int i = 0; i < num_pixels; ++i) {
    const int x = leftwards ? num_pixels - 1 - i : i;
    const int ahead = leftwards ? -1 : 1;
    const Linear pixel = LinearOf(rgb + 3 * x);
    const Linear& carried = here[x + 1];
    // The carried error may push a colour past the gamut; what is held back
    // there would only come out as a streak further on.
    const Linear target = {std::clamp(pixel.r + carried.r, 0.0f, 1.0f), std::clamp(pixel.g + carried.g, 0.0f, 1.0f),
                           std::clamp(pixel.b + carried.b, 0.0f, 1.0f)};
    const int entry = CachedNearest(mapping, GridCellOfLinear(target));
    out[x] = uint8_t(entry);
    const Linear& shown = mapping.colors.linear[size_t(entry)];
    const Linear e = {target.r - shown.r, target.g - shown.g, target.b - shown.b};
    auto add = [](Linear& to, const Linear& err, float share) {
      to.r += err.r * share, to.g += err.g * share, to.b += err.b * share;
    };
    add(here[x + 1 + ahead], e, 7.0f / 16);
    add(below[x + 1 - ahead], e, 3.0f / 16);
    add(below[x + 1], e, 5.0f / 16);
    add(below[x + 1 + ahead], e, 1.0f / 16);
  }
}

}  // namespace

ScreenColors MakeScreenColors(const uint32_t* rgb, int size) {
  ScreenColors colors;
  colors.size = std::clamp(size, 1, 256);
  for (int i = 0; i < colors.size; ++i) {
    colors.linear[size_t(i)] = LinearOfRgb(rgb[i]);
    colors.lab[size_t(i)] = OklabOf(colors.linear[size_t(i)]);
    colors.by_lightness[size_t(i)] = i;
  }
  std::stable_sort(colors.by_lightness.begin(), colors.by_lightness.begin() + colors.size,
                   [&colors](int p, int q) { return colors.lab[size_t(p)].l < colors.lab[size_t(q)].l; });
  return colors;
}

int NearestScreenColor(const ScreenColors& colors, const Lab& color) {
  // From the entry nearest in lightness outwards, in both directions, until
  // the lightness alone lies farther than the best found.
  const int* order = colors.by_lightness.data();
  const int* start = std::lower_bound(order, order + colors.size, color.l,
                                      [&colors](int entry, float l) { return colors.lab[size_t(entry)].l < l; });
  int found = -1;
  float best = std::numeric_limits<float>::max();
  auto consider = [&](int entry) {
    const float d = SquaredDistance(colors.lab[size_t(entry)], color);
    if (d < best || (d == best && entry < found)) best = d, found = entry;
  };
  const int* up = start;
  const int* down = start;
  bool up_open = true, down_open = true;
  while (up_open || down_open) {
    if (up_open) {
      if (up == order + colors.size) {
        up_open = false;
      } else {
        const float dl = colors.lab[size_t(*up)].l - color.l;
        if (dl * dl > best)
          up_open = false;
        else
          consider(*up++);
      }
    }
    if (down_open) {
      if (down == order) {
        down_open = false;
      } else {
        const float dl = color.l - colors.lab[size_t(*(down - 1))].l;
        if (dl * dl > best)
          down_open = false;
        else
          consider(*--down);
      }
    }
  }
  return found;
}

PaletteMapping MakePaletteMapping(const ScreenColors& colors, Dither dither, int width_px, OrderedMix mix) {
  PaletteMapping mapping;
  mapping.colors = colors;
  mapping.dither = dither;
  mapping.width_px = std::max(width_px, 0);
  mapping.nearest.assign(kGridCells, -1);
  if (dither == Dither::ordered && mix == OrderedMix::pairs) {
    mapping.pair_of_cell.assign(kGridCells, -1);
  } else if (dither == Dither::ordered) {
    mapping.patterns.assign(kGridCells * kPatternSteps, 0);
    mapping.pattern_known.assign(kGridCells, 0);
  }
  if (dither == Dither::diffusion) mapping.errors.assign(2 * (size_t(mapping.width_px) + 2), Linear{});
  return mapping;
}

void MapRow(PaletteMapping& mapping, int y, const uint8_t* rgb, int num_pixels, uint8_t* out) {
  num_pixels = std::min(num_pixels, mapping.width_px);
  switch (mapping.dither) {
    case Dither::ordered:
      if (!mapping.pair_of_cell.empty()) return MapRowByPairs(mapping, y, rgb, num_pixels, out);
      for (int x = 0; x < num_pixels; ++x) {
        const uint8_t* pattern = Pattern(mapping, GridCell(rgb + 3 * x));
        out[x] = pattern[(DitherThreshold(x, y) * kPatternSteps) >> 6];
      }
      return;
    case Dither::diffusion:
      return DiffuseRow(mapping, y, rgb, num_pixels, out);
    case Dither::none:
      for (int x = 0; x < num_pixels; ++x) out[x] = uint8_t(CachedNearest(mapping, GridCell(rgb + 3 * x)));
      return;
  }
}

}  // namespace retroview
