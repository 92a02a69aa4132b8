/*
 * Polls a condition until it holds or time runs out, the pause doubling from 5 ms to at most 200.
 */
#include "support/patience.h"

#include <algorithm>
#include <thread>

namespace retroview::testing {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::chrono::milliseconds pause = 5ms;
  for (;;) {
    // Tested before the deadline, so even zero patience gives one try.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(200ms));
  }
}

}  // namespace retroview::testing
