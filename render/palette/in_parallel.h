#pragma once
// Work split over threads, for the palette's work done once for many
// colours, each independent of the others.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace retroview {

// Runs work(first, last) over [0, count) on up to `threads` threads at once,
// this one among them, never more threads than there are pieces of
// `least_per_thread`, so that starting one costs less than it saves. The
// threads take the next slice of `slice` as each is done with one, so a
// thread the machine runs slowly (when it is busy with other work) holds
// the others up by one slice at most. `work` must not throw.
template <typename Work>
void InParallel(size_t count, int threads, const Work& work, size_t least_per_thread = 512, size_t slice = 64) {
  const size_t wanted =
      std::clamp<size_t>(count / std::max<size_t>(least_per_thread, 1), 1, size_t(std::max(threads, 1)));
  if (wanted == 1) {
    work(0, count);
    return;
  }
  slice = std::max<size_t>(slice, 1);
  std::atomic<size_t> next{0};
  auto take_slices = [&] {
    for (size_t first = next.fetch_add(slice); first < count; first = next.fetch_add(slice))
      work(first, std::min(first + slice, count));
  };
  std::vector<std::thread> started;
  for (size_t t = 1; t < wanted; ++t) {
    try {
      started.emplace_back(take_slices);
    } catch (const std::system_error&) {
      break;  // the threads there are, this one too, do the rest
    }
  }
  take_slices();
  for (std::thread& thread : started) thread.join();
}

}  // namespace retroview
