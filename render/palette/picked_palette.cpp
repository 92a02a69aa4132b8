#include "render/palette/picked_palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "render/adapter_colors.h"
#include "render/palette/color_space.h"
#include "render/palette/float4.h"
#include "render/palette/in_parallel.h"
#include "render/palette/met_colors.h"
#include "render/portable_math.h"

namespace retroview {
namespace {

constexpr int kMeansRounds = 8;
// A colour holding more than half its cluster's weight is kept exactly.
constexpr double kDominantShare = 2.0;
constexpr int kSwapRounds = 6;
// Up to this many entries the palette is a few colours far apart, more make
// a dense one.
constexpr int kFewColors = 16;

struct Point {
  Lab color;
  float weight;
};

// The cell numbers of a cube of `bits` levels a channel.
uint32_t CellNumber(uint32_t r, uint32_t g, uint32_t b, int bits) { return r << (2 * bits) | g << bits | b; }

void GrowHistogram(ColorHistogram& histogram) {
  std::vector<HistogramCell> slots(std::max<size_t>(histogram.slots.size() * 2, size_t{1} << 12));
  const size_t mask = slots.size() - 1;
  for (const HistogramCell& cell : histogram.slots) {
    if (cell.key == 0) continue;
    size_t slot = ColorSlot(cell.key, slots.size());
    while (slots[slot].key != 0) slot = (slot + 1) & mask;
    slots[slot] = cell;
  }
  histogram.slots = std::move(slots);
  histogram.last_key = 0;
}

// The cell of `key`, made (empty) where it is not there yet.
HistogramCell& CellOf(ColorHistogram& histogram, uint32_t key) {
  if (histogram.slots.empty()) GrowHistogram(histogram);
  for (;;) {
    const size_t mask = histogram.slots.size() - 1;
    size_t slot = ColorSlot(key, histogram.slots.size());
    while (histogram.slots[slot].key != 0 && histogram.slots[slot].key != key) slot = (slot + 1) & mask;
    if (histogram.slots[slot].key == 0) {
      if (2 * (histogram.cells + 1) > histogram.slots.size()) {
        GrowHistogram(histogram);
        continue;
      }
      histogram.slots[slot].key = key;
      ++histogram.cells;
    }
    histogram.last_key = key, histogram.last_slot = slot;
    return histogram.slots[slot];
  }
}

// The same pixels on a cube of `bits` levels (fewer than kFineBits):
// each of its cells the sum of the cells within it.
ColorHistogram Coarser(const ColorHistogram& fine, int bits) {
  const int shift = kFineBits - bits;
  constexpr uint32_t kMask = (1u << kFineBits) - 1;
  ColorHistogram coarse;
  for (const HistogramCell& cell : fine.slots) {
    if (cell.key == 0) continue;
    const uint32_t n = cell.key - 1;
    const uint32_t key =
        CellNumber((n >> (2 * kFineBits)) >> shift, ((n >> kFineBits) & kMask) >> shift, (n & kMask) >> shift, bits) +
        1;
    HistogramCell& into = CellOf(coarse, key);
    into.count += cell.count;
    for (size_t c = 0; c < 3; ++c) into.sum[c] += cell.sum[c];
  }
  return coarse;
}

// The mean of a cell's bytes, taken into linear light through the nearest
// byte's value and the fraction between it and the next, and then Oklab.
Lab MeanColor(uint32_t count, const std::array<uint64_t, 3>& sum) {
  const std::array<float, 256>& linear = LinearOfByte();
  Linear mean;
  float* channel[3] = {&mean.r, &mean.g, &mean.b};
  for (int c = 0; c < 3; ++c) {
    const double v = double(sum[size_t(c)]) / count;
    const int low = std::min(254, int(v));
    const float fraction = float(v - low);
    *channel[c] = linear[size_t(low)] + fraction * (linear[size_t(low) + 1] - linear[size_t(low)]);
  }
  return OklabOf(mean);
}

// The fine cube's cells summed into the 32-level cube, whole.
void SumIntoCoarse(const ColorHistogram& fine, std::vector<uint32_t>& counts,
                   std::vector<std::array<uint64_t, 3>>& sums) {
  constexpr int kShift = kFineBits - kCoarseBits;
  constexpr uint32_t kMask = (1u << kFineBits) - 1;
  counts.assign(size_t{1} << (3 * kCoarseBits), 0);
  sums.assign(counts.size(), {0, 0, 0});
  for (const HistogramCell& cell : fine.slots) {
    if (cell.key == 0) continue;
    const uint32_t n = cell.key - 1;
    const size_t coarse = CellNumber((n >> (2 * kFineBits)) >> kShift, ((n >> kFineBits) & kMask) >> kShift,
                                     (n & kMask) >> kShift, kCoarseBits);
    counts[coarse] += cell.count;
    for (size_t c = 0; c < 3; ++c) sums[coarse][c] += cell.sum[c];
  }
}

// A few entries (the sixteen-colour modes) lie far apart: the picture's
// colours are taken on the 32-level cube, in the order of its cells, and a
// cell's weight is its count to the power 3/4: the count itself would weigh
// every pixel alike and let a large background outvote a small red flower;
// less keeps rarer colours in the palette at some cost to the large areas.
std::vector<Point> FewColorPoints(const ColorHistogram& histogram) {
  std::vector<uint32_t> merged_counts;
  std::vector<std::array<uint64_t, 3>> merged_sums;
  const std::vector<uint32_t>* counts = &histogram.counts;
  const std::vector<std::array<uint64_t, 3>>* sums = &histogram.sums;
  if (histogram.counts.empty()) {
    SumIntoCoarse(histogram, merged_counts, merged_sums);
    counts = &merged_counts, sums = &merged_sums;
  }
  std::vector<Point> points;
  for (size_t cell = 0; cell < counts->size(); ++cell)
    if ((*counts)[cell] != 0)
      points.push_back({MeanColor((*counts)[cell], (*sums)[cell]), float(PowerThreeQuarters(double((*counts)[cell])))});
  return points;
}

// Many entries (256) lie as close together as the picture's own shades:
// where they are denser, every colour there is mixed from nearer ones, so
// each pixel weighs alike (a cell its count: measured, the mean distance
// from the photo fell, and the worst percent with it, where the power 3/4
// kept entries for rare colours at the cost of the common ones). The
// colours are taken as finely as the cube allows up to kMostPoints cells (a
// picture of few shades, a wooden board or a hazy sky, then still spreads
// its entries over all of them), else on a cube of half or a quarter as
// many levels.
constexpr size_t kMostPoints = 16384;
constexpr size_t kMostFineCells = size_t{1} << 18;

std::vector<Point> ManyColorPoints(const ColorHistogram& fine) {
  std::vector<Point> points;
  if (!fine.counts.empty()) {
    for (size_t cell = 0; cell < fine.counts.size(); ++cell)
      if (fine.counts[cell] != 0)
        points.push_back({MeanColor(fine.counts[cell], fine.sums[cell]), float(fine.counts[cell])});
    return points;
  }
  ColorHistogram coarse;
  const ColorHistogram* histogram = &fine;
  for (int bits = kFineBits - 1; histogram->cells > kMostPoints && bits >= kCoarseBits; --bits) {
    coarse = Coarser(fine, bits);
    histogram = &coarse;
  }
  points.reserve(histogram->cells);
  for (const HistogramCell& cell : histogram->slots)
    if (cell.key != 0) points.push_back({MeanColor(cell.count, cell.sum), float(cell.count)});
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
  // The three axes' spreads in one pass, each summed in the points' order.
  double spread[3] = {0, 0, 0};
  for (size_t i = box.first; i < box.last; ++i) {
    const Point& p = points[i];
    const double dl = p.color.l - mean.l, da = p.color.a - mean.a, db = p.color.b - mean.b;
    spread[0] += p.weight * dl * dl, spread[1] += p.weight * da * da, spread[2] += p.weight * db * db;
  }
  int axis = 0;
  double widest = -1;
  for (int a = 0; a < 3; ++a)
    if (spread[a] > widest) widest = spread[a], axis = a;
  // Sorted as pairs of the value and the place, which move faster than the
  // points: the sort makes the same comparisons, so the order is the same.
  struct Keyed {
    float value;
    uint32_t place;
  };
  const size_t n = box.last - box.first;
  std::vector<Keyed> keyed(n);
  for (size_t i = 0; i < n; ++i) keyed[i] = {Axis(points[box.first + i].color, axis), uint32_t(i)};
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& p, const Keyed& q) { return p.value < q.value; });
  std::vector<Point> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = points[box.first + keyed[i].place];
  std::copy(sorted.begin(), sorted.end(), points.begin() + std::ptrdiff_t(box.first));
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

// The centres in order of lightness, their channels four to a register
// (float4.h), each lane with the centre's number, and the least and the
// greatest lightness of each four; the places past the last centre too far
// to be taken.
struct CentreColumns {
  int groups = 0;
  std::vector<Float4> l, a, b;
  std::vector<Int4> number;
  std::vector<float> lightest, darkest;  // of each group
};

CentreColumns ColumnsOf(const std::vector<Lab>& centres) {
  constexpr float kFarAway = 1e18f;  // squared and summed, still far below the largest float
  std::vector<size_t> order(centres.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&centres](size_t p, size_t q) { return centres[p].l < centres[q].l; });
  CentreColumns columns;
  columns.groups = int((centres.size() + 3) / 4);
  columns.l.assign(size_t(columns.groups), Broadcast(kFarAway));
  columns.a = columns.b = columns.l;
  columns.number.assign(size_t(columns.groups), Int4{0, 0, 0, 0});
  columns.lightest.assign(size_t(columns.groups), 0);
  columns.darkest.assign(size_t(columns.groups), 0);
  for (size_t k = 0; k < order.size(); ++k) {
    const Lab& c = centres[order[k]];
    columns.l[k / 4][k % 4] = c.l, columns.a[k / 4][k % 4] = c.a, columns.b[k / 4][k % 4] = c.b;
    columns.number[k / 4][k % 4] = int32_t(order[k]);
    if (k % 4 == 0) columns.darkest[k / 4] = c.l;
    columns.lightest[k / 4] = c.l;
  }
  return columns;
}

// The nearest centre (the first of equals) and the distances to it and to
// the next nearest.
struct NearestTwo {
  size_t centre = 0;
  float nearest = 0, next = 0;
};

// Four at a time, from the centres nearest the colour in lightness
// outwards, until the lightness alone lies farther than the nearest found
// (or, for `exact_next`, than the next nearest): the centres past that
// cannot be nearer (a sum of squares is never below one of its terms, also
// as floats are rounded). Without `exact_next` the next nearest distance is
// a bound from below: the least of those found and of where the search
// stopped.
NearestTwo NearestTwoOf(const CentreColumns& centres, const Lab& color, bool exact_next) {
  const Float4 to_l = Broadcast(color.l), to_a = Broadcast(color.a), to_b = Broadcast(color.b);
  Float4 best = Broadcast(std::numeric_limits<float>::max()), second = best;
  Int4 place = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
  auto look = [&](int group) {
    const Float4 dl = centres.l[size_t(group)] - to_l, da = centres.a[size_t(group)] - to_a,
                 db = centres.b[size_t(group)] - to_b;
    const Float4 distance = dl * dl + da * da + db * db;
    const Int4 number = centres.number[size_t(group)];
    const Int4 nearer = (distance < best) | ((distance == best) & (number < place));
    const Float4 runner_up = Select(distance < second, distance, second);
    second = Select(nearer, best, runner_up);
    best = Select(nearer, distance, best);
    place = Select(nearer, number, place);
  };
  auto found_lane = [&] {
    int found = 0;
    for (int lane = 1; lane < 4; ++lane)
      if (best[lane] < best[found] || (best[lane] == best[found] && place[lane] < place[found])) found = lane;
    return found;
  };
  auto next_of = [&](int found) {
    float next = second[found];
    for (int lane = 0; lane < 4; ++lane)
      if (lane != found) next = std::min(next, best[lane]);
    return next;
  };
  const auto first = std::lower_bound(centres.lightest.begin(), centres.lightest.end(), color.l);
  const int start = std::min(int(first - centres.lightest.begin()), centres.groups - 1);
  look(start);
  float unseen = std::numeric_limits<float>::max();  // no centre not looked at is nearer
  for (int up = start + 1, down = start - 1;;) {
    const int found = found_lane();
    const float limit = exact_next ? next_of(found) : best[found];
    const float up_gap = up < centres.groups ? centres.darkest[size_t(up)] - color.l : 0;
    const float down_gap = down >= 0 ? color.l - centres.lightest[size_t(down)] : 0;
    const bool go_up = up < centres.groups && up_gap * up_gap <= limit;
    const bool go_down = down >= 0 && down_gap * down_gap <= limit;
    if (!go_up && !go_down) {
      if (up < centres.groups) unseen = std::min(unseen, up_gap * up_gap);
      if (down >= 0) unseen = std::min(unseen, down_gap * down_gap);
      break;
    }
    if (go_up) look(up++);
    if (go_down) look(down--);
  }
  const int found = found_lane();
  return {size_t(place[found]), std::sqrt(best[found]), std::sqrt(std::min(next_of(found), unseen))};
}

// Lloyd's rounds: every point to its nearest centre, every centre to the
// weighted mean of its points. A centre left without points moves to the
// point that lies farthest from its own centre. Gives each centre's weight
// in the last round.
//
// A point whose centre stays nearest need not be looked at again: each
// point keeps an upper bound on the distance to its centre and a lower one
// on the distance to any other, moved by how far the centres moved, and is
// searched anew only where the two meet (Hamerly's bounds; most points are
// searched once). The searches run on the threads; the sums are taken in
// the points' order on this one, so the palette is the same on any number.
// Threads are started anew for each round, which costs about as much as
// searching several thousand points (more on a busy machine), so a
// thread takes that many at least; a few centres are searched on this one.
constexpr size_t kLeastPointsPerThread = 8192;

std::vector<double> RefineByMeans(const std::vector<Point>& points, std::vector<Lab>& centres, int threads) {
  // Well above the rounding of the bounds' sums, far below a step between
  // two colours.
  constexpr float kMargin = 1e-5f;
  std::vector<size_t> owner(points.size());
  std::vector<float> upper(points.size()), lower(points.size());
  std::vector<double> weights(centres.size(), 0);
  std::vector<float> moved(centres.size(), 0);
  for (int round = 0; round < kMeansRounds; ++round) {
    const CentreColumns columns = ColumnsOf(centres);
    // How far the centres moved, the most and the next most: a point's
    // other centres came nearer by at most the most any other moved.
    size_t most = 0;
    float next_most = 0;
    for (size_t c = 1; c < centres.size(); ++c)
      if (moved[c] > moved[most]) most = c;
    for (size_t c = 0; c < centres.size(); ++c)
      if (c != most) next_most = std::max(next_most, moved[c]);
    // Half the distance from each centre to its nearest other: a point
    // nearer its centre than that has no nearer one.
    std::vector<float> half_gap(centres.size());
    for (size_t c = 0; c < centres.size(); ++c) half_gap[c] = NearestTwoOf(columns, centres[c], true).next / 2;
    InParallel(
        points.size(), threads,
        [&](size_t first, size_t last) {
          for (size_t i = first; i < last; ++i) {
            if (round > 0) {
              const size_t c = owner[i];
              upper[i] += moved[c], lower[i] -= c == most ? next_most : moved[most];
              const float bound = std::max(lower[i], half_gap[c]);
              if (upper[i] + kMargin < bound) continue;
              upper[i] = std::sqrt(SquaredDistance(points[i].color, centres[c]));
              if (upper[i] + kMargin < bound) continue;
            }
            const NearestTwo found = NearestTwoOf(columns, points[i].color, false);
            owner[i] = found.centre, upper[i] = found.nearest, lower[i] = found.next;
          }
        },
        centres.size() > kFewColors ? kLeastPointsPerThread : points.size() + 1, kLeastPointsPerThread / 4);
    std::vector<std::array<double, 4>> sums(centres.size(), {0, 0, 0, 0});
    size_t farthest = 0;
    float farthest_error = -1;
    for (size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      std::array<double, 4>& sum = sums[owner[i]];
      sum[0] += double(p.weight) * p.color.l, sum[1] += double(p.weight) * p.color.a;
      sum[2] += double(p.weight) * p.color.b, sum[3] += p.weight;
      const float error = p.weight * SquaredDistance(p.color, centres[owner[i]]);
      if (error > farthest_error) farthest_error = error, farthest = i;
    }
    for (size_t c = 0; c < centres.size(); ++c) weights[c] = sums[c][3];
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
      const Lab before = centres[c];
      if (sums[c][3] > 0)
        centres[c] = {float(sums[c][0] / sums[c][3]), float(sums[c][1] / sums[c][3]), float(sums[c][2] / sums[c][3])};
      else
        centres[c] = points[farthest].color;
      moved[c] = std::sqrt(SquaredDistance(before, centres[c]));
    }
  }
  return weights;
}

uint8_t DacLevelOf(float linear) {
  const double encoded = SrgbEncode(std::clamp(double(linear), 0.0, 1.0));
  return uint8_t(std::lround(encoded * 63));
}

// The DAC colour of each centre, none twice: 6 bits a channel are coarser
// than the centres of a dense palette, and two centres would often round to
// one colour, the entry of the second wasted on a colour already there
// (a picture of few shades lost half of its 256 so). The heavier centres
// round first; a centre whose colour is taken gets the free one nearest to
// it in Oklab among those within two levels a channel (and so on further
// out, where all of those are taken).
std::vector<std::array<uint8_t, 3>> DistinctDacColors(const std::vector<Lab>& centres,
                                                      const std::vector<double>& weights) {
  std::vector<size_t> order(centres.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&weights](size_t p, size_t q) { return weights[p] > weights[q]; });
  std::vector<uint8_t> taken(size_t{1} << 18, 0);
  auto index = [](int r, int g, int b) { return size_t(r) << 12 | size_t(g) << 6 | size_t(b); };
  std::vector<std::array<uint8_t, 3>> levels(centres.size());
  for (const size_t c : order) {
    const Linear linear = LinearOfOklab(centres[c]);
    const int near[3] = {DacLevelOf(linear.r), DacLevelOf(linear.g), DacLevelOf(linear.b)};
    std::array<int, 3> best = {near[0], near[1], near[2]};
    for (int reach = 2; taken[index(best[0], best[1], best[2])] && reach < 64; reach += 2) {
      float best_distance = std::numeric_limits<float>::max();
      for (int r = std::max(0, near[0] - reach); r <= std::min(63, near[0] + reach); ++r)
        for (int g = std::max(0, near[1] - reach); g <= std::min(63, near[1] + reach); ++g)
          for (int b = std::max(0, near[2] - reach); b <= std::min(63, near[2] + reach); ++b) {
            if (taken[index(r, g, b)]) continue;
            const uint8_t bytes[3] = {DacLevelTo8Bit(uint8_t(r)), DacLevelTo8Bit(uint8_t(g)),
                                      DacLevelTo8Bit(uint8_t(b))};
            const float distance = SquaredDistance(OklabOf(LinearOf(bytes)), centres[c]);
            if (distance < best_distance) best_distance = distance, best = {r, g, b};
          }
    }
    taken[index(best[0], best[1], best[2])] = 1;
    levels[c] = {uint8_t(best[0]), uint8_t(best[1]), uint8_t(best[2])};
  }
  return levels;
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

ColorHistogram::ColorHistogram(int colors) {
  if (colors > kFewColors) return;
  counts.assign(size_t{1} << (3 * kCoarseBits), 0);
  sums.resize(counts.size());
}

void CountHistogramRow(ColorHistogram& histogram, const uint8_t* rgb, int num_pixels) {
  if (!histogram.counts.empty()) {
    constexpr int kShift = 8 - kCoarseBits;
    for (int x = 0; x < num_pixels; ++x, rgb += 3) {
      const size_t cell = CellNumber(rgb[0] >> kShift, rgb[1] >> kShift, rgb[2] >> kShift, kCoarseBits);
      ++histogram.counts[cell];
      std::array<uint64_t, 3>& sum = histogram.sums[cell];
      sum[0] += rgb[0], sum[1] += rgb[1], sum[2] += rgb[2];
    }
    return;
  }
  constexpr int kShift = 8 - kFineBits;
  for (int x = 0; x < num_pixels; ++x, rgb += 3) {
    const uint32_t key = CellNumber(rgb[0] >> kShift, rgb[1] >> kShift, rgb[2] >> kShift, kFineBits) + 1;
    if (key != histogram.last_key && histogram.cells >= kMostFineCells) {
      // Far more cells than the palette is chosen from (kMostPoints): the
      // rest is counted on the 32-level cube, whose 0.9 MiB bound the
      // table's memory (at most 16 MiB) for a picture of noise.
      SumIntoCoarse(histogram, histogram.counts, histogram.sums);
      histogram.slots = {};
      histogram.cells = 0;
      histogram.last_key = 0;
      return CountHistogramRow(histogram, rgb, num_pixels - x);
    }
    HistogramCell& cell = key == histogram.last_key ? histogram.slots[histogram.last_slot] : CellOf(histogram, key);
    ++cell.count;
    cell.sum[0] += rgb[0], cell.sum[1] += rgb[1], cell.sum[2] += rgb[2];
  }
}

PickedPalette PickPalette(const ColorHistogram& histogram, PaletteSpace space, int colors, int threads) {
  PickedPalette palette;
  std::vector<Point> points = colors > kFewColors ? ManyColorPoints(histogram) : FewColorPoints(histogram);
  if (points.empty()) return palette;
  colors = std::clamp(colors, 1, space == PaletteSpace::ega ? 16 : 256);
  std::vector<Lab> centres = SplitIntoBoxes(points, colors);
  const std::vector<double> weights = RefineByMeans(points, centres, threads);
  if (space == PaletteSpace::ega) {
    palette.ega = ChooseEgaColors(points, centres, palette.size);
    return palette;
  }
  palette.size = int(centres.size());
  const std::vector<std::array<uint8_t, 3>> levels = DistinctDacColors(centres, weights);
  std::copy(levels.begin(), levels.end(), palette.dac.begin());
  return palette;
}

uint32_t PickedColorRgb(const PickedPalette& palette, PaletteSpace space, int i) {
  if (i < 0 || i >= palette.size) return 0;
  if (space == PaletteSpace::ega) return EgaColorRgb(palette.ega[size_t(i)]);
  const std::array<uint8_t, 3>& e = palette.dac[size_t(i)];
  return uint32_t{DacLevelTo8Bit(e[0])} << 16 | uint32_t{DacLevelTo8Bit(e[1])} << 8 | DacLevelTo8Bit(e[2]);
}

}  // namespace retroview
