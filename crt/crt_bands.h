#pragma once
// Splits rows 0 .. count into bands, one a thread, and runs `work(begin,
// end)` on each; the last on the calling thread. The page's core has no
// threads: there every band is the caller's.
#include <algorithm>
#include <thread>
#include <vector>

namespace retroview {

template <typename Work>
void ForBands(int count, int threads, const Work& work) {
#ifdef __EMSCRIPTEN__
  threads = 1;
#endif
  // Bands of fewer than 16 rows cost more to start than they save.
  const int bands = std::clamp(std::min(threads, count / 16), 1, 64);
  if (bands == 1) return work(0, count);
  std::vector<std::thread> others;
  others.reserve(size_t(bands - 1));
  const auto start = [&](int band) { return static_cast<int>(int64_t{count} * band / bands); };
  for (int band = 0; band + 1 < bands; ++band) others.emplace_back(work, start(band), start(band + 1));
  work(start(bands - 1), count);
  for (std::thread& other : others) other.join();
}

}  // namespace retroview
