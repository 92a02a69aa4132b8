#pragma once
// How much memory the batch lets its pictures hold at once while they are
// decoded. Most pictures are read a few rows at a time and cost little; a
// progressive JPEG is held whole, as every coefficient of every scan (two
// bytes a sample of each component: 2.1 GB for a grey one of 32767x32767),
// and an interlaced PNG too (up to eight bytes a pixel), an interlaced GIF's
// frame (a byte a pixel), a WebP (four) and a HEIC or AVIF (about six); the
// BMP, TIFF, PCX, IFF, WebP, HEIC and AVIF decoders hold the file whole besides.
// A WebP counts at its full size even where it is decoded smaller; an
// animated GIF written as one holds its composed screen twice and a sample
// of its frames. Pictures
// are drawn in parallel only while the
// sum of what they hold stays within half the memory the process may have
// (the machine's memory, or the address-space limit where one is set); a
// picture that alone needs more is still drawn, then alone.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace retroview {

// What decoding the picture holds at once, as far as its first bytes tell;
// 0 for a picture read row by row (or one that cannot be read: the reading
// then says why). `animation_kept`: an animated GIF is written as one, each
// later frame composed over those before (show/export_animation.h).
uint64_t DecodingBytes(const std::string& path, bool animation_kept = false);

// Half the memory the process may have.
uint64_t BatchMemoryBudget();

struct MemoryBudget {
  uint64_t limit = 0;
  uint64_t used = 0;
  int holders = 0;
  std::mutex lock;
  std::condition_variable freed;
};

// Holds `bytes` of the budget for as long as it lives: waits until they fit
// beside what the others hold, or until no one else holds any. A hold of
// nothing never waits.
class MemoryHold {
 public:
  MemoryHold(MemoryBudget& budget, uint64_t bytes);
  ~MemoryHold();
  MemoryHold(const MemoryHold&) = delete;
  MemoryHold& operator=(const MemoryHold&) = delete;

 private:
  MemoryBudget& budget_;
  uint64_t bytes_;
};

}  // namespace retroview
