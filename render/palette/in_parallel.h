#pragma once
// Work split over threads, for the palette's work done once for many
// colours, each independent of the others.
#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace retroview {

// Runs work(first, last) over [0, count) in up to `threads` pieces at once,
// the last piece on this thread (and any piece whose thread cannot be
// started). A piece is never smaller than `least_per_piece`, so that
// starting its thread costs less than it saves. `work` must not throw.
template <typename Work>
void InParallel(size_t count, int threads, const Work& work, size_t least_per_piece = 512) {
  const size_t pieces =
      std::clamp<size_t>(count / std::max<size_t>(least_per_piece, 1), 1, size_t(std::max(threads, 1)));
  std::vector<std::thread> started;
  size_t first = 0;
  for (size_t piece = 0; piece + 1 < pieces; ++piece) {
    const size_t last = count * (piece + 1) / pieces;
    try {
      started.emplace_back([&work, first, last] { work(first, last); });
    } catch (const std::system_error&) {
      work(first, last);
    }
    first = last;
  }
  work(first, count);
  for (std::thread& thread : started) thread.join();
}

}  // namespace retroview
