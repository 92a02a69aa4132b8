// Screens drawn ahead: each asked-for screen is the one its drawing makes,
// whether a thread drew it, is drawing it, or it is still queued; dropped
// screens are never handed out.
#include "show/screens_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace retroview {
namespace {

// A screen told apart by its width.
Result<VideoAdapter> ScreenOfWidth(int width) {
  VideoAdapter adapter;
  adapter.width_px = width;
  return adapter;
}

TEST(ScreensAhead, EachScreenIsTakenFromWhereverItIs) {
  ScreensAhead ahead(1);
  // The one thread is held in the first drawing until the test lets it go.
  std::promise<void> started, go;
  std::shared_future<void> released = go.get_future().share();
  std::atomic<int> drawn_by_thread{0};
  ahead.Queue({0, 1, 0}, [&] {
    started.set_value();
    released.wait();
    ++drawn_by_thread;
    return ScreenOfWidth(1);
  });
  ahead.Queue({0, 2, 0}, [&] {
    ++drawn_by_thread;
    return ScreenOfWidth(2);
  });
  started.get_future().wait();
  EXPECT_TRUE(ahead.Has({0, 2, 0}));
  EXPECT_FALSE(ahead.Has({0, 2, 1}));  // another look
  // Still queued behind the held one: drawn here, and no more by the thread.
  EXPECT_EQ(ahead.Take({0, 2, 0}, [] { return ScreenOfWidth(20); })->width_px, 20);
  EXPECT_FALSE(ahead.Has({0, 2, 0}));
  // Being drawn: waited for, never drawn twice.
  std::future<int> taken = std::async(std::launch::async, [&] {
    return ahead.Take({0, 1, 0}, [] { return ScreenOfWidth(10); })->width_px;
  });
  go.set_value();
  EXPECT_EQ(taken.get(), 1);
  EXPECT_EQ(drawn_by_thread.load(), 1);
  // Never queued: drawn here.
  EXPECT_EQ(ahead.Take({3, 0, 0}, [] { return ScreenOfWidth(30); })->width_px, 30);
}

TEST(ScreensAhead, FailuresPassThroughAndDroppedScreensAreDrawnAnew) {
  ScreensAhead ahead(1);
  std::promise<void> started, go;
  std::shared_future<void> released = go.get_future().share();
  ahead.Queue({5, 0, 0}, [] { return Result<VideoAdapter>(Failure{"no such colours"}); });
  ahead.Queue({6, 0, 0}, []() -> Result<VideoAdapter> { throw std::runtime_error("broken road"); });
  ahead.Queue({4, 0, 0}, [&] {
    started.set_value();
    released.wait();
    return ScreenOfWidth(4);
  });
  ahead.Queue({7, 0, 0}, [] { return ScreenOfWidth(7); });
  // Once the third has begun, the two before it are drawn.
  started.get_future().wait();
  EXPECT_EQ(ahead.Take({5, 0, 0}, [] { return ScreenOfWidth(50); }).why(), "no such colours");
  EXPECT_EQ(ahead.Take({6, 0, 0}, [] { return ScreenOfWidth(60); }).why(), "broken road");
  // Dropped while being drawn, and while queued.
  ahead.Drop(4);
  ahead.DropAll();
  EXPECT_FALSE(ahead.Has({7, 0, 0}));
  go.set_value();
  EXPECT_EQ(ahead.Take({4, 0, 0}, [] { return ScreenOfWidth(40); })->width_px, 40);
  EXPECT_EQ(ahead.Take({7, 0, 0}, [] { return ScreenOfWidth(70); })->width_px, 70);
}

}  // namespace
}  // namespace retroview
