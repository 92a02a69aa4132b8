#pragma once
// Four floats, or four 32-bit whole numbers, in one register: g++ and clang
// (emscripten's too, for WebAssembly's SIMD) make each operation on them one
// instruction of the processor's, and round every float exactly as the same
// operation on one float, so the page picks the very same entries.
#include <cstdint>

namespace retroview {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));

inline Float4 Select(Int4 mask, Float4 yes, Float4 no) { return (Float4)(((Int4)yes & mask) | ((Int4)no & ~mask)); }
inline Int4 Select(Int4 mask, Int4 yes, Int4 no) { return (yes & mask) | (no & ~mask); }
inline Float4 Broadcast(float v) { return Float4{v, v, v, v}; }

// The place of the colour nearest to (tl, ta, tb) of the `groups` x 4 whose
// channels stand four to a register in l, a and b (colour 4g + i in lane i
// of group g), by the squared distance as SquaredDistance reckons it; the
// first of equals.
inline int32_t NearestOfFours(const Float4* l, const Float4* a, const Float4* b, int groups, float tl, float ta,
                              float tb) {
  const Float4 to_l = Broadcast(tl), to_a = Broadcast(ta), to_b = Broadcast(tb);
  Float4 best = {};
  Int4 place = {};
  for (int group = 0; group < groups; ++group) {
    const Float4 dl = l[group] - to_l, da = a[group] - to_a, db = b[group] - to_b;
    const Float4 distance = dl * dl + da * da + db * db;
    const Int4 here = Int4{0, 1, 2, 3} + 4 * group;
    if (group == 0) {
      best = distance, place = here;
    } else {
      // Strictly nearer: an equal distance keeps the earlier colour.
      const Int4 nearer = distance < best;
      best = Select(nearer, distance, best);
      place = Select(nearer, here, place);
    }
  }
  int found = 0;
  for (int lane = 1; lane < 4; ++lane)
    if (best[lane] < best[found] || (best[lane] == best[found] && place[lane] < place[found])) found = lane;
  return place[found];
}

}  // namespace retroview
