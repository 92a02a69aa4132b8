#pragma once
// Screens drawn ahead on threads of their own while the studio waits for the
// user, so that the next key shows its screen at once: choosing a palette for
// a picture and dithering it takes a good part of a second in some modes,
// and a user going through the modes would wait that long at each.
//
// A screen is asked for by its key; one drawn already is taken, one being
// drawn is waited for, and one not yet begun is drawn by the caller itself
// (and taken out of the queue). The threads never look at signals: the
// studio's own thread does, and ending the run waits only for the screens
// being drawn, never for those queued.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "io/result.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

struct ScreenKey {
  size_t picture = 0, mode = 0;
  uint64_t generation = 0;  // of the look the screen is drawn with
  int frame = 0;            // of an animation
  int text_row = 0;         // of text art taller than a screen, the row at its top
  auto operator<=>(const ScreenKey&) const = default;
};

using ScreenDrawing = std::function<Result<VideoAdapter>()>;

class ScreensAhead {
 public:
  explicit ScreensAhead(int threads) : threads_(threads) {}
  ~ScreensAhead();
  ScreensAhead(const ScreensAhead&) = delete;
  ScreensAhead& operator=(const ScreensAhead&) = delete;

  // Draws the screen when a thread is free, after those queued before.
  void Queue(const ScreenKey& key, ScreenDrawing draw);
  // Whether the screen is queued, being drawn or drawn and not yet taken.
  bool Has(const ScreenKey& key) const;
  // The screen: taken from the threads, or drawn here by `draw_here`.
  Result<VideoAdapter> Take(const ScreenKey& key, const ScreenDrawing& draw_here);
  // The queued screens of a picture, or of every picture, are not drawn;
  // those drawn already are forgotten.
  void Drop(size_t picture);
  void DropAll();

 private:
  void Work();

  int threads_;
  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<ScreenKey, ScreenDrawing>> queue_;
  std::set<ScreenKey> drawing_;
  std::map<ScreenKey, Result<VideoAdapter>> drawn_;
  std::set<ScreenKey> unwanted_;  // being drawn, but dropped meanwhile
  bool ending_ = false;
};

// The threads for drawing ahead: all cores but the studio's own, at most four.
int ThreadsForDrawingAhead();

}  // namespace retroview
