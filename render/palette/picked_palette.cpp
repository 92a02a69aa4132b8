#include "render/palette/picked_palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "render/adapter_colors.h"
#include "render/palette/color_space.h"
#include "render/palette/float4.h"
#include "render/portable_math.h"

namespace retroview {
namespace {

constexpr int kMeansRounds = 8;
// A colour holding more than half its cluster's weight is kept exactly.
constexpr double kDominantShare = 2.0;
constexpr int kSwapRounds = 6;

struct Point {
  Lab color;
  float weight;
};

std::vector<Point> PointsOf(const ColorHistogram& histogram) {
  std::vector<Point> points;
  for (size_t cell = 0; cell < kCubeCells; ++cell) {
    const uint32_t count = histogram.counts[cell];
    if (count == 0) continue;
    const std::array<uint64_t, 3>& sum = histogram.sums[cell];
    const std::array<float, 256>& linear = LinearOfByte();
    // The mean of the cell's bytes, taken into linear light through the
    // nearest byte's value and the fraction between it and the next.
    Linear mean;
    float* channel[3] = {&mean.r, &mean.g, &mean.b};
    for (int c = 0; c < 3; ++c) {
      const double v = double(sum[size_t(c)]) / count;
      const int low = std::min(254, int(v));
      const float fraction = float(v - low);
      *channel[c] = linear[size_t(low)] + fraction * (linear[size_t(low) + 1] - linear[size_t(low)]);
    }
    // A cell's weight is its count to the power 3/4: the count itself would
    // weigh every pixel alike and let a large background outvote a small red
    // flower; less keeps rarer colours in the palette at some cost to the
    // large areas.
    points.push_back({OklabOf(mean), float(PowerThreeQuarters(double(count)))});
  }
  return points;
}

struct Box {
  size_t first, last;  // points[first, last)
  double error;        // weighted squared distance from the box's mean
};

float Axis(const Lab& c, int axis) { return axis == 0 ? c.l : axis == 1 ? c.a : c.b; }

Lab MeanOf(const std::vector<Point>& points, size_t first, size_t last) {
  double sum[3] = {0, 0, 0}, weight = 0;
  for (size_t i = first; i < last; ++i) {
    const Point& p = points[i];
    sum[0] += double(p.weight) * p.color.l;
    sum[1] += double(p.weight) * p.color.a;
    sum[2] += double(p.weight) * p.color.b;
    weight += p.weight;
  }
  if (weight <= 0) return {};
  return {float(sum[0] / weight), float(sum[1] / weight), float(sum[2] / weight)};
}

double ErrorOf(const std::vector<Point>& points, size_t first, size_t last) {
  const Lab mean = MeanOf(points, first, last);
  double error = 0;
  for (size_t i = first; i < last; ++i) error += double(points[i].weight) * SquaredDistance(points[i].color, mean);
  return error;
}

// Splits the box along the axis of its greatest spread, where the two
// halves' squared errors along that axis add up least.
std::pair<Box, Box> Split(std::vector<Point>& points, const Box& box) {
  const Lab mean = MeanOf(points, box.first, box.last);
  int axis = 0;
  double widest = -1;
  for (int a = 0; a < 3; ++a) {
    double spread = 0;
    for (size_t i = box.first; i < box.last; ++i) {
      const double d = Axis(points[i].color, a) - Axis(mean, a);
      spread += points[i].weight * d * d;
    }
    if (spread > widest) widest = spread, axis = a;
  }
  std::sort(points.begin() + std::ptrdiff_t(box.first), points.begin() + std::ptrdiff_t(box.last),
            [axis](const Point& p, const Point& q) { return Axis(p.color, axis) < Axis(q.color, axis); });
  // Prefix sums of weight, weighted value and weighted square along the axis.
  double total_w = 0, total_x = 0, total_xx = 0;
  for (size_t i = box.first; i < box.last; ++i) {
    const double x = Axis(points[i].color, axis), w = points[i].weight;
    total_w += w, total_x += w * x, total_xx += w * x * x;
  }
  double w = 0, sx = 0, sxx = 0, best = std::numeric_limits<double>::max();
  size_t cut = box.first + 1;
  for (size_t i = box.first; i + 1 < box.last; ++i) {
    const double x = Axis(points[i].color, axis), pw = points[i].weight;
    w += pw, sx += pw * x, sxx += pw * x * x;
    const double rw = total_w - w, rx = total_x - sx, rxx = total_xx - sxx;
    const double error = (sxx - sx * sx / w) + (rw > 0 ? rxx - rx * rx / rw : 0);
    if (error < best) best = error, cut = i + 1;
  }
  return {{box.first, cut, ErrorOf(points, box.first, cut)}, {cut, box.last, ErrorOf(points, cut, box.last)}};
}

std::vector<Lab> SplitIntoBoxes(std::vector<Point>& points, int colors) {
  std::vector<Box> boxes = {{0, points.size(), ErrorOf(points, 0, points.size())}};
  while (int(boxes.size()) < colors) {
    size_t worst = boxes.size();
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].last - boxes[i].first > 1 && (worst == boxes.size() || boxes[i].error > boxes[worst].error))
        worst = i;
    if (worst == boxes.size() || boxes[worst].error <= 0) break;
    const auto [low, high] = Split(points, boxes[worst]);
    boxes[worst] = low;
    boxes.push_back(high);
  }
  std::vector<Lab> centres;
  for (const Box& box : boxes) centres.push_back(MeanOf(points, box.first, box.last));
  return centres;
}

// The centres' channels four to a register (float4.h), the places past the
// last centre too far to be taken.
struct CentreColumns {
  int groups = 0;
  std::vector<Float4> l, a, b;
};

CentreColumns ColumnsOf(const std::vector<Lab>& centres) {
  constexpr float kFarAway = 1e18f;  // squared and summed, still far below the largest float
  CentreColumns columns;
  columns.groups = int((centres.size() + 3) / 4);
  columns.l.assign(size_t(columns.groups), Broadcast(kFarAway));
  columns.a = columns.b = columns.l;
  for (size_t i = 0; i < centres.size(); ++i) {
    columns.l[i / 4][i % 4] = centres[i].l, columns.a[i / 4][i % 4] = centres[i].a;
    columns.b[i / 4][i % 4] = centres[i].b;
  }
  return columns;
}

// The nearest centre, the first of equals.
size_t Nearest(const CentreColumns& centres, const Lab& color) {
  return size_t(
      NearestOfFours(centres.l.data(), centres.a.data(), centres.b.data(), centres.groups, color.l, color.a, color.b));
}

// Lloyd's rounds: every point to its nearest centre, every centre to the
// weighted mean of its points. A centre left without points moves to the
// point that lies farthest from its own centre.
void RefineByMeans(const std::vector<Point>& points, std::vector<Lab>& centres) {
  std::vector<size_t> owner(points.size());
  for (int round = 0; round < kMeansRounds; ++round) {
    const CentreColumns columns = ColumnsOf(centres);
    std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
    size_t farthest = 0;
    float farthest_error = -1;
    for (size_t i = 0; i < points.size(); ++i) {
      owner[i] = Nearest(columns, points[i].color);
      const Point& p = points[i];
      std::array<double, 4>& sum = sums[owner[i]];
      sum[0] += double(p.weight) * p.color.l, sum[1] += double(p.weight) * p.color.a;
      sum[2] += double(p.weight) * p.color.b, sum[3] += p.weight;
      const float error = p.weight * SquaredDistance(p.color, centres[owner[i]]);
      if (error > farthest_error) farthest_error = error, farthest = i;
    }
    if (round + 1 == kMeansRounds) {
      // A colour that makes up most of its cluster (a flat fill, black,
      // white) is kept exactly: the mean would shift it by the few colours
      // around it, and a flat area would then show the dither's texture.
      std::vector<size_t> heaviest(centres.size(), points.size());
      for (size_t i = 0; i < points.size(); ++i) {
        size_t& h = heaviest[owner[i]];
        if (h == points.size() || points[i].weight > points[h].weight) h = i;
      }
      for (size_t c = 0; c < centres.size(); ++c)
        if (heaviest[c] < points.size() && points[heaviest[c]].weight * kDominantShare > sums[c][3])
          sums[c] = {double(points[heaviest[c]].color.l), double(points[heaviest[c]].color.a),
                     double(points[heaviest[c]].color.b), 1.0};
    }
    for (size_t c = 0; c < centres.size(); ++c) {
      if (sums[c][3] > 0)
        centres[c] = {float(sums[c][0] / sums[c][3]), float(sums[c][1] / sums[c][3]), float(sums[c][2] / sums[c][3])};
      else
        centres[c] = points[farthest].color;
    }
  }
}

uint8_t DacLevelOf(float linear) {
  const double encoded = SrgbEncode(std::clamp(double(linear), 0.0, 1.0));
  return uint8_t(std::lround(encoded * 63));
}

// Sixteen of the 64 EGA colours: the nearest distinct ones to the centres
// first, then single swaps of an entry for a colour outside the palette as
// long as one lowers the weighted distance of the points to their nearest
// entry.
std::array<uint8_t, 16> ChooseEgaColors(const std::vector<Point>& points, const std::vector<Lab>& centres, int& size) {
  std::array<Lab, 64> candidates;
  for (int v = 0; v < 64; ++v) candidates[size_t(v)] = OklabOf(LinearOfRgb(EgaColorRgb(uint8_t(v))));
  const size_t n = points.size();
  std::vector<float> distance(n * 64);
  for (size_t i = 0; i < n; ++i)
    for (size_t v = 0; v < 64; ++v)
      distance[i * 64 + v] = points[i].weight * SquaredDistance(points[i].color, candidates[v]);

  std::vector<int> chosen;
  std::array<bool, 64> used{};
  for (const Lab& centre : centres) {
    int best = -1;
    float best_d = std::numeric_limits<float>::max();
    for (int v = 0; v < 64; ++v)
      if (!used[size_t(v)] && SquaredDistance(centre, candidates[size_t(v)]) < best_d)
        best_d = SquaredDistance(centre, candidates[size_t(v)]), best = v;
    if (best >= 0) used[size_t(best)] = true, chosen.push_back(best);
  }
  // Every point's nearest and second nearest entry, so that a swap is
  // weighed in one look at each point.
  std::vector<float> d1(n), d2(n);
  std::vector<int> slot1(n);
  auto measure = [&] {
    for (size_t i = 0; i < n; ++i) {
      d1[i] = d2[i] = std::numeric_limits<float>::max();
      for (size_t s = 0; s < chosen.size(); ++s) {
        const float d = distance[i * 64 + size_t(chosen[s])];
        if (d < d1[i])
          d2[i] = d1[i], d1[i] = d, slot1[i] = int(s);
        else if (d < d2[i])
          d2[i] = d;
      }
    }
  };
  for (int round = 0; round < kSwapRounds && chosen.size() > 1; ++round) {
    measure();
    double current = 0;
    for (size_t i = 0; i < n; ++i) current += d1[i];
    // Every swap's total, eight values at a time in the lanes of a
    // register, each lane summed in the points' order; the best taken in the
    // swaps' order, the first of equals.
    double best_total = current;
    int best_slot = -1, best_value = -1;
    for (size_t s = 0; s < chosen.size(); ++s)
      for (size_t v = 0; v < 64; v += 8) {
        Double4 low = {}, high = {};
        for (size_t i = 0; i < n; ++i) {
          const Float4 kept = Broadcast(slot1[i] == int(s) ? d2[i] : d1[i]);
          Float4 first, second;
          std::memcpy(&first, &distance[i * 64 + v], sizeof first);
          std::memcpy(&second, &distance[i * 64 + v + 4], sizeof second);
          low += __builtin_convertvector(Select(first < kept, first, kept), Double4);
          high += __builtin_convertvector(Select(second < kept, second, kept), Double4);
        }
        for (size_t lane = 0; lane < 8; ++lane) {
          const double total = lane < 4 ? low[lane] : high[lane - 4];
          if (!used[v + lane] && total < best_total) best_total = total, best_slot = int(s), best_value = int(v + lane);
        }
      }
    if (best_slot < 0) break;
    used[size_t(chosen[size_t(best_slot)])] = false;
    used[size_t(best_value)] = true;
    chosen[size_t(best_slot)] = best_value;
  }
  std::array<uint8_t, 16> values{};
  size = int(chosen.size());
  for (size_t s = 0; s < chosen.size(); ++s) values[s] = uint8_t(chosen[s]);
  return values;
}

}  // namespace

void CountHistogramRow(ColorHistogram& histogram, const uint8_t* rgb, int num_pixels) {
  for (int x = 0; x < num_pixels; ++x, rgb += 3) {
    const size_t cell = CubeCellIndex(rgb[0] >> 3, rgb[1] >> 3, rgb[2] >> 3);
    ++histogram.counts[cell];
    std::array<uint64_t, 3>& sum = histogram.sums[cell];
    sum[0] += rgb[0], sum[1] += rgb[1], sum[2] += rgb[2];
  }
}

PickedPalette PickPalette(const ColorHistogram& histogram, PaletteSpace space, int colors) {
  PickedPalette palette;
  std::vector<Point> points = PointsOf(histogram);
  if (points.empty()) return palette;
  colors = std::clamp(colors, 1, space == PaletteSpace::ega ? 16 : 256);
  std::vector<Lab> centres = SplitIntoBoxes(points, colors);
  RefineByMeans(points, centres);
  if (space == PaletteSpace::ega) {
    palette.ega = ChooseEgaColors(points, centres, palette.size);
    return palette;
  }
  palette.size = int(centres.size());
  for (size_t i = 0; i < centres.size(); ++i) {
    const Linear c = LinearOfOklab(centres[i]);
    palette.dac[i] = {DacLevelOf(c.r), DacLevelOf(c.g), DacLevelOf(c.b)};
  }
  return palette;
}

uint32_t PickedColorRgb(const PickedPalette& palette, PaletteSpace space, int i) {
  if (i < 0 || i >= palette.size) return 0;
  if (space == PaletteSpace::ega) return EgaColorRgb(palette.ega[size_t(i)]);
  const std::array<uint8_t, 3>& e = palette.dac[size_t(i)];
  return uint32_t{DacLevelTo8Bit(e[0])} << 16 | uint32_t{DacLevelTo8Bit(e[1])} << 8 | DacLevelTo8Bit(e[2]);
}

}  // namespace retroview
