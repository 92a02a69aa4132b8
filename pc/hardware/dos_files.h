#pragma once
// DOS files on the host: opened for reading only, read in blocks of an exact
// size, host errors turned into DOS error numbers.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/hardware/console.h"
#include "pc/hardware/dos_error.h"

namespace retroview {

// Bytes of a regular file read ahead of what the program has asked for, in
// page-aligned blocks (the kernel copies into an aligned buffer several times
// faster than into an unaligned one).
inline constexpr size_t kReadAheadBytes = 128 * 1024;
struct FreeDeleter {
  void operator()(uint8_t* bytes) const;
};
using ReadAheadBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

// A file held in memory instead of on the host's disk (a picture handed over
// ready-made by the command line).
using MemoryFile = std::shared_ptr<const std::vector<uint8_t>>;

// An open file owns its descriptor: a run that ends in the middle of a read
// (a run-time error, a signal) leaves nothing open behind it.
struct DosFile {
  DosFile() = default;
  DosFile(DosFile&& other) noexcept { *this = std::move(other); }
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  int fd = -1;
  bool is_console = false;  // the empty name: the console's own input
  bool may_block = false;   // a FIFO or device: wait for it without freezing the machine
  // A regular file's bytes read ahead: [ahead_pos, ahead_end) of the buffer
  // are the next bytes of the file. FIFOs, devices and the console are read
  // exactly as asked, so that a pipe's picture draws as it arrives and the
  // console's input after the picture stays unread.
  ReadAheadBuffer ahead;
  size_t ahead_pos = 0;
  size_t ahead_end = 0;
  MemoryFile memory;  // a file in memory, read from memory_pos on
  size_t memory_pos = 0;
};

// The empty name opens the console's input, which is never closed.
[[nodiscard]] DosError DosOpenForReading(std::string_view name, DosFile& file);
// Bytes in memory, read as a file is read; they cannot fail to open.
void OpenMemoryFile(MemoryFile bytes, DosFile& file);
// Exactly `size` bytes or an error: a shorter delivery is disk_read_error.
// The console reads the console's file, and its host is looked after on
// every read.
[[nodiscard]] DosError DosReadExact(Console& console, DosFile& file, uint8_t* data, size_t size);

// The same read, with the bytes left where the file's buffer holds them when
// they are there in one piece (`bytes` then points into it, valid until the
// next read of the file, with at least 4 bytes readable after them);
// otherwise they are read into `fallback` and `bytes` points there.
[[nodiscard]] DosError DosReadInPlace(Console& console, DosFile& file, size_t size, uint8_t* fallback,
                                      const uint8_t*& bytes);
[[nodiscard]] DosError DosClose(DosFile& file);

// Up to `size` of the first bytes of the named file, where it is a regular
// file, without reading it as a program does: nothing is taken from the
// console, a FIFO or a device.
struct DosFileStart {
  size_t bytes = 0;  // 0: nothing to look at
  uint64_t file_size = 0;
};
DosFileStart DosPeekStart(std::string_view name, uint8_t* data, size_t size);

// The DOS number for a host errno of an open, or of a read.
DosError DosErrorFromOpenErrno(int host_errno);
DosError DosErrorFromReadErrno(int host_errno);

}  // namespace retroview
