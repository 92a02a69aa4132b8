#include "render/palette/palette_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "render/dither_matrix.h"
#include "render/palette/float4.h"
#include "render/palette/in_parallel.h"
#include "render/palette/met_colors.h"
#include "render/portable_math.h"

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

// The set of entries whose average comes near a colour: each next
// entry is the one nearest to the colour plus a share of the error the
// entries so far leave, then the set is put in order of lightness, so that
// the thresholds lay the lighter entries on the higher thresholds as the
// period's dither did. With the whole error the average would be exact but
// would reach for far colours (an orange dot in a pale face); half of it
// keeps the mixture among near neighbours, and measured closer.
constexpr float kErrorShare = 0.5f;

// Stable, by insertion: for sixteen entries, most of them alike, far
// cheaper than a general sort.
void SortByLightness(const ScreenColors& colors, uint8_t* pattern) {
  for (int i = 1; i < kPatternSteps; ++i) {
    const uint8_t entry = pattern[i];
    const float l = colors.lab[entry].l;
    int j = i;
    for (; j > 0 && colors.lab[pattern[j - 1]].l > l; --j) pattern[j] = pattern[j - 1];
    pattern[j] = entry;
  }
}

void MakePattern(const ScreenColors& colors, const Linear& goal, uint8_t* pattern) {
  Linear error;
  for (int step = 0; step < kPatternSteps; ++step) {
    const Linear target = {goal.r + kErrorShare * error.r, goal.g + kErrorShare * error.g,
                           goal.b + kErrorShare * error.b};
    const int entry = NearestScreenColor(colors, OklabOf(target));
    pattern[step] = uint8_t(entry);
    const Linear& shown = colors.linear[size_t(entry)];
    error.r += goal.r - shown.r, error.g += goal.g - shown.g, error.b += goal.b - shown.b;
  }
  SortByLightness(colors, pattern);
}

// A sparse palette's pattern, for a grid cell's colour: its entries lie
// farther apart than a cell is wide, and the targets stray far among them.
const uint8_t* CellPattern(PaletteMapping& mapping, size_t cell) {
  uint8_t* pattern = &mapping.patterns[cell * kPatternSteps];
  if (!mapping.pattern_known[cell]) MakePattern(mapping.colors, CellColor(cell), pattern);
  mapping.pattern_known[cell] = 1;
  return pattern;
}

// A dense palette (more than sixteen entries) has entries as near together
// as a grid cell is wide, so a cell's centre would shift every flat area by
// up to half a step between two of them, most visibly in the dark, where a
// byte is a large step to the eye (measured in 256 colours: 0.36 from the
// picture by cells, 0.32 by each pixel's own colour, 0.39 by colours of 7
// bits a channel): its patterns are made for each pixel's own colour.
constexpr int kSparseColors = 16;

// Oklab about a colour to first order: the Lab change of a small change of
// linear light, so that the targets near a colour cost no cube roots.
struct LocalOklab {
  Lab at;
  float slope[3][3];  // [Lab channel][linear channel]
};

LocalOklab LocalOklabOf(const Linear& c) {
  constexpr float kToCones[3][3] = {{0.4122214708f, 0.5363325363f, 0.0514459929f},
                                    {0.2119034982f, 0.6806995451f, 0.1073969566f},
                                    {0.0883024619f, 0.2817188376f, 0.6299787005f}};
  constexpr float kToLab[3][3] = {{0.2104542553f, 0.7936177850f, -0.0040720468f},
                                  {1.9779984951f, -2.4285922050f, 0.4505937099f},
                                  {0.0259040371f, 0.7827717662f, -0.8086757660f}};
  LocalOklab local;
  // The cube roots of the colour itself serve its Lab and, but where a
  // cone is nearly dark, the slopes.
  const ConeResponses cones = ConeResponsesOf(c);
  const ConeResponses roots = {CubeRoot(cones.l), CubeRoot(cones.m), CubeRoot(cones.s)};
  local.at = OklabOfConeRoots(roots);
  const float cone_of[3] = {cones.l, cones.m, cones.s};
  const float root_of[3] = {roots.l, roots.m, roots.s};
  float scale[3];
  for (int i = 0; i < 3; ++i) {
    constexpr float kDarkest = 1e-6f;
    const float root = cone_of[i] < kDarkest ? CubeRoot(kDarkest) : root_of[i];
    scale[i] = 1 / (3 * root * root);
  }
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      local.slope[r][k] = kToLab[r][0] * scale[0] * kToCones[0][k] + kToLab[r][1] * scale[1] * kToCones[1][k] +
                          kToLab[r][2] * scale[2] * kToCones[2][k];
  return local;
}

// The steps after the first look only among the entries near the colour:
// its targets stray from it by about half the error the entries so far
// leave, never far when the palette is dense where the colour is.
constexpr float kNearFactor = 3.0f;
constexpr int kMostNear = 16;

// The entries near a colour, their Lab channels side by side, four to a
// register; the places past the last near entry lie too far to be taken.
struct NearEntries {
  static constexpr int kGroups = kMostNear / 4;
  Float4 l[kGroups], a[kGroups], b[kGroups];
  std::array<int, kMostNear> entry;
};

constexpr float kFarAway = 1e18f;  // squared and summed, still far below the largest float

void MakeDensePattern(const ScreenColors& colors, const Linear& goal, uint8_t* pattern) {
  const LocalOklab local = LocalOklabOf(goal);
  const Lab& goal_lab = local.at;
  const int first = NearestScreenColor(colors, goal_lab);
  const float radius = kNearFactor * std::sqrt(SquaredDistance(colors.lab[size_t(first)], goal_lab)) + 0.01f;
  // Outwards from the colour's lightness, both ways, as the nearest is
  // found, so that a full list keeps the nearest in lightness.
  NearEntries near;
  for (int group = 0; group < NearEntries::kGroups; ++group)
    near.l[group] = near.a[group] = near.b[group] = Broadcast(kFarAway);
  near.entry.fill(first);
  int num_near = 0;
  const int* order = colors.by_lightness.data();
  const int* start = std::lower_bound(order, order + colors.size, goal_lab.l,
                                      [&colors](int entry, float l) { return colors.lab[size_t(entry)].l < l; });
  const int* up = start;
  const int* down = start;
  bool up_open = true, down_open = true;
  auto take = [&](int entry) {
    const Lab& lab = colors.lab[size_t(entry)];
    if (SquaredDistance(lab, goal_lab) > radius * radius) return;
    const int k = num_near++;
    near.l[k / 4][k % 4] = lab.l, near.a[k / 4][k % 4] = lab.a, near.b[k / 4][k % 4] = lab.b;
    near.entry[size_t(k)] = entry;
  };
  while ((up_open || down_open) && num_near < kMostNear) {
    if (up_open) {
      if (up == order + colors.size || colors.lab[size_t(*up)].l - goal_lab.l > radius)
        up_open = false;
      else
        take(*up++);
    }
    if (down_open && num_near < kMostNear) {
      if (down == order || goal_lab.l - colors.lab[size_t(*(down - 1))].l > radius)
        down_open = false;
      else
        take(*--down);
    }
  }
  // Only the fours that hold near entries are searched: the places past
  // them are too far to be taken.
  const int groups = std::max(1, (num_near + 3) / 4);
  Linear error;
  for (int step = 0; step < kPatternSteps; ++step) {
    int entry = first;
    if (step > 0) {
      const float e[3] = {kErrorShare * error.r, kErrorShare * error.g, kErrorShare * error.b};
      Lab target = goal_lab;
      target.l += local.slope[0][0] * e[0] + local.slope[0][1] * e[1] + local.slope[0][2] * e[2];
      target.a += local.slope[1][0] * e[0] + local.slope[1][1] * e[1] + local.slope[1][2] * e[2];
      target.b += local.slope[2][0] * e[0] + local.slope[2][1] * e[1] + local.slope[2][2] * e[2];
      entry = near.entry[size_t(NearestOfFours(near.l, near.a, near.b, groups, target.l, target.a, target.b))];
    }
    pattern[step] = uint8_t(entry);
    const Linear& shown = colors.linear[size_t(entry)];
    error.r += goal.r - shown.r, error.g += goal.g - shown.g, error.b += goal.b - shown.b;
  }
  SortByLightness(colors, pattern);
}

// The dense palette's patterns, by the colours met: a table of open
// addressing (met_colors.h), grown to keep it at most half full.
void GrowPatternTable(PaletteMapping& mapping) {
  std::vector<uint32_t> keys(std::max<size_t>(mapping.pattern_keys.size() * 2, size_t{1} << 14), 0);
  std::vector<uint32_t> at(keys.size());
  const size_t mask = keys.size() - 1;
  for (size_t i = 0; i < mapping.pattern_keys.size(); ++i) {
    const uint32_t key = mapping.pattern_keys[i];
    if (key == 0) continue;
    size_t slot = ColorSlot(key, keys.size());
    while (keys[slot] != 0) slot = (slot + 1) & mask;
    keys[slot] = key, at[slot] = mapping.pattern_at[i];
  }
  mapping.pattern_keys = std::move(keys);
  mapping.pattern_at = std::move(at);
}

uint32_t RgbOf(const uint8_t* rgb) { return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]; }

// Where the colour's pattern is in `patterns`; for a colour not met before,
// room is made for it and `fresh` set, its pattern still to be made.
size_t DensePatternIndex(PaletteMapping& mapping, uint32_t rgb, bool& fresh) {
  const uint32_t key = rgb + 1;
  const size_t mask = mapping.pattern_keys.size() - 1;
  size_t slot = ColorSlot(key, mapping.pattern_keys.size());
  while (mapping.pattern_keys[slot] != 0) {
    if (mapping.pattern_keys[slot] == key) {
      fresh = false;
      return mapping.pattern_at[slot];
    }
    slot = (slot + 1) & mask;
  }
  const size_t index = mapping.patterns.size() / kPatternSteps;
  mapping.patterns.resize(mapping.patterns.size() + kPatternSteps);
  mapping.pattern_keys[slot] = key, mapping.pattern_at[slot] = uint32_t(index);
  if (2 * (index + 1) > mapping.pattern_keys.size()) GrowPatternTable(mapping);
  fresh = true;
  return index;
}

const uint8_t* DensePattern(PaletteMapping& mapping, const uint8_t* rgb) {
  bool fresh = false;
  const size_t index = DensePatternIndex(mapping, RgbOf(rgb), fresh);
  uint8_t* pattern = &mapping.patterns[index * kPatternSteps];
  if (fresh) MakeDensePattern(mapping.colors, LinearOf(rgb), pattern);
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
  if (colors.size <= ScreenColors::kFewColors) {
    colors.few_l.fill(Broadcast(kFarAway)), colors.few_a.fill(Broadcast(kFarAway));
    colors.few_b.fill(Broadcast(kFarAway));
    for (int i = 0; i < colors.size; ++i) {
      const Lab& lab = colors.lab[size_t(i)];
      colors.few_l[size_t(i / 4)][i % 4] = lab.l, colors.few_a[size_t(i / 4)][i % 4] = lab.a;
      colors.few_b[size_t(i / 4)][i % 4] = lab.b;
    }
  }
  return colors;
}

int NearestScreenColor(const ScreenColors& colors, const Lab& color) {
  if (colors.size <= ScreenColors::kFewColors)
    return NearestOfFours(colors.few_l.data(), colors.few_a.data(), colors.few_b.data(), (colors.size + 3) / 4, color.l,
                          color.a, color.b);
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
    if (colors.size > kSparseColors) {
      GrowPatternTable(mapping);
    } else {
      mapping.patterns.assign(kGridCells * kPatternSteps, 0);
      mapping.pattern_known.assign(kGridCells, 0);
    }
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
        const uint8_t* pattern = mapping.pattern_known.empty() ? DensePattern(mapping, rgb + 3 * x)
                                                               : CellPattern(mapping, GridCell(rgb + 3 * x));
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

void PreparePatterns(PaletteMapping& mapping, const std::vector<uint32_t>& colors, int threads) {
  if (mapping.dither != Dither::ordered || !mapping.pair_of_cell.empty()) return;
  // What is to be made: a pattern's colour and its place (a dense palette's
  // index, a sparse one's grid cell), each once; then all of them at once.
  std::vector<std::pair<uint32_t, size_t>> jobs;
  const bool dense = mapping.pattern_known.empty();
  for (const uint32_t rgb : colors) {
    if (dense) {
      bool fresh = false;
      const size_t index = DensePatternIndex(mapping, rgb, fresh);
      if (fresh) jobs.emplace_back(rgb, index);
    } else {
      const uint8_t bytes[3] = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
      const size_t cell = GridCell(bytes);
      if (!mapping.pattern_known[cell]) mapping.pattern_known[cell] = 1, jobs.emplace_back(rgb, cell);
    }
  }
  InParallel(jobs.size(), threads, [&mapping, &jobs, dense](size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      uint8_t* pattern = &mapping.patterns[jobs[i].second * kPatternSteps];
      if (dense)
        MakeDensePattern(mapping.colors, LinearOfRgb(jobs[i].first), pattern);
      else
        MakePattern(mapping.colors, CellColor(jobs[i].second), pattern);
    }
  });
}

}  // namespace retroview
