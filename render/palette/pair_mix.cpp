#include "render/palette/pair_mix.h"

#include <algorithm>
#include <cmath>

#include "render/palette/palette_mapping.h"
#include "render/portable_math.h"

namespace retroview {
namespace {

// Oklab's two matrices: linear light to cone responses, and the cube roots
// of those to L, a, b.
constexpr float kToCones[3][3] = {{0.4122214708f, 0.5363325363f, 0.0514459929f},
                                  {0.2119034982f, 0.6806995451f, 0.1073969566f},
                                  {0.0883024619f, 0.2817188376f, 0.6299787005f}};
constexpr float kToLab[3][3] = {{0.2104542553f, 0.7936177850f, -0.0040720468f},
                                {1.9779984951f, -2.4285922050f, 0.4505937099f},
                                {0.0259040371f, 0.7827717662f, -0.8086757660f}};

using Vec = std::array<float, 3>;

Vec Cones(const Linear& c) {
  Vec v;
  for (int i = 0; i < 3; ++i) v[size_t(i)] = kToCones[i][0] * c.r + kToCones[i][1] * c.g + kToCones[i][2] * c.b;
  return v;
}

float Dot(const Vec& p, const Vec& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

// A pair of far colours is charged this share of its squared distance,
// times t(1 - t) for the brighter colour's share t: most where the two are
// laid out evenly, nothing for a colour of the palette.
constexpr float kTextureCharge = 0.02f;

}  // namespace

PairMix ChoosePairMix(const ScreenColors& colors, const Linear& goal) {
  // Oklab about the goal, to first order: cone responses, each scaled by the
  // slope of its cube root there, then the Lab matrix. A dark goal makes the
  // scale large, as the eye tells dark colours apart; it is bounded at black.
  // The cube root is the one every machine rounds alike, so that the page
  // and the program choose the very same pixels.
  const Vec goal_cones = Cones(goal);
  float local[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const float cone = std::max(goal_cones[size_t(c)], 1e-6f);
      local[r][c] = kToLab[r][c] / (3 * CubeRoot(cone * cone));
    }
  auto to_local = [&local](const Vec& v) {
    Vec out;
    for (int r = 0; r < 3; ++r) out[size_t(r)] = local[r][0] * v[0] + local[r][1] * v[1] + local[r][2] * v[2];
    return out;
  };
  // Each palette colour as seen from the goal.
  const int n = std::min(colors.size, 16);
  std::array<Vec, 16> seen;
  for (int i = 0; i < n; ++i) {
    const Vec cones = Cones(colors.linear[size_t(i)]);
    seen[size_t(i)] = to_local({cones[0] - goal_cones[0], cones[1] - goal_cones[1], cones[2] - goal_cones[2]});
  }
  PairMix best;
  float best_score = -1, best_length = 0, best_off = 0;
  int best_i = 0, best_j = 0;
  float best_t = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const Vec& a = seen[size_t(i)];
      const Vec d = {seen[size_t(j)][0] - a[0], seen[size_t(j)][1] - a[1], seen[size_t(j)][2] - a[2]};
      const float length = Dot(d, d);
      const float t = length > 0 ? std::clamp(-Dot(a, d) / length, 0.0f, 1.0f) : 0.0f;
      const Vec off = {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]};
      const float score = Dot(off, off) + kTextureCharge * t * (1 - t) * length;
      if (best_score < 0 || score < best_score || (score == best_score && length < best_length))
        best_score = score, best_length = length, best_i = i, best_j = j, best_t = t, best_off = Dot(off, off);
    }
  // The share's slope: t = -(a . d) / |d|^2 with a = L (cones(p_i) - cones(goal)),
  // so dt/dgoal = (L M)^T d / |d|^2.
  Vec slope{};
  if (best_length > 0) {
    const Vec& a = seen[size_t(best_i)];
    const Vec d = {seen[size_t(best_j)][0] - a[0], seen[size_t(best_j)][1] - a[1], seen[size_t(best_j)][2] - a[2]};
    // The unclamped share, so that colours about the goal move along the line.
    best_t = -Dot(a, d) / best_length;
    Vec ld;  // L^T d
    for (int c = 0; c < 3; ++c) ld[size_t(c)] = local[0][c] * d[0] + local[1][c] * d[1] + local[2][c] * d[2];
    for (int k = 0; k < 3; ++k)
      slope[size_t(k)] = (kToCones[0][k] * ld[0] + kToCones[1][k] * ld[1] + kToCones[2][k] * ld[2]) / best_length;
  }
  best.shortfall = best_off;
  if (colors.lab[size_t(best_i)].l > colors.lab[size_t(best_j)].l) {
    best.dark = uint8_t(best_j), best.bright = uint8_t(best_i);
    best.share = 1 - best_t;
    for (float& s : slope) s = -s;
  } else {
    best.dark = uint8_t(best_i), best.bright = uint8_t(best_j);
    best.share = best_t;
  }
  best.slope = slope;
  return best;
}

}  // namespace retroview
