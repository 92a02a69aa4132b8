/*
 * Worker threads carry a key from queue_ through drawing_ to drawn_, with mutex_ guarding the
 * moves and changed_ waking whoever waits on them. A drawing itself runs unlocked, so queuing and
 * asking go on meanwhile. Take moves a finished screen out, so asking again for the same key draws
 * it anew. A drawing under way cannot be stopped: dropping it puts its key in unwanted_, and the
 * worker discards the result.
 */
#include "show/screens_ahead.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

namespace retroview {

ScreensAhead::~ScreensAhead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    queue_.clear();
  }
  // Woken and joined outside the lock, since a worker needs the mutex to see ending_ and return.
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ScreensAhead::Queue(const ScreenKey& key, ScreenDrawing draw) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.emplace_back(key, std::move(draw));
    // Each call starts at most one worker until there are threads_ of them; with 0, entries stay
    // queued until taken or dropped.
    if (static_cast<int>(workers_.size()) < threads_) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the screens are drawn when asked for.
        threads_ = static_cast<int>(workers_.size());
      }
    }
  }
  changed_.notify_one();
}

bool ScreensAhead::Has(const ScreenKey& key) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return drawing_.contains(key) || drawn_.contains(key) ||
         std::any_of(queue_.begin(), queue_.end(), [&key](const auto& queued) { return queued.first == key; });
}

Result<VideoAdapter> ScreensAhead::Take(const ScreenKey& key, const ScreenDrawing& draw_here) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !drawing_.contains(key); });
    if (const auto found = drawn_.find(key); found != drawn_.end()) {
      Result<VideoAdapter> screen = std::move(found->second);
      drawn_.erase(found);
      return screen;
    }
    // Removed under the lock that found it not being drawn, so no worker can begin it while the
    // caller draws it.
    std::erase_if(queue_, [&key](const auto& queued) { return queued.first == key; });
  }
  return draw_here();
}

void ScreensAhead::Drop(size_t picture) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(queue_, [picture](const auto& queued) { return queued.first.picture == picture; });
  std::erase_if(drawn_, [picture](const auto& entry) { return entry.first.picture == picture; });
  for (const ScreenKey& key : drawing_)
    if (key.picture == picture) unwanted_.insert(key);
}

void ScreensAhead::DropAll() {
  const std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  drawn_.clear();
  unwanted_.insert(drawing_.begin(), drawing_.end());
}

void ScreensAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (ending_) return;
    auto [key, draw] = std::move(queue_.front());
    queue_.pop_front();
    // Marked before the lock is released, so Has and Take never miss a key between queue and
    // drawing.
    drawing_.insert(key);
    lock.unlock();
    std::optional<Result<VideoAdapter>> screen;
    // An exception leaving a thread would end the program; as a Failure it reaches the caller
    // through Take.
    try {
      screen.emplace(draw());
    } catch (const std::bad_alloc&) {
      screen.emplace(Failure{"not enough memory to draw it"});
    } catch (const std::exception& error) {
      screen.emplace(Failure{error.what()});
    } catch (...) {
      screen.emplace(Failure{"it could not be drawn"});
    }
    lock.lock();
    drawing_.erase(key);
    if (unwanted_.erase(key) == 0) drawn_.emplace(key, std::move(*screen));
    changed_.notify_all();
  }
}

int ThreadsForDrawingAhead() {
  // The core count may be reported as 0, which still gives one thread; 4 cores give 3, and 16 give
  // 4.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 4);
}

}  // namespace retroview
