#pragma once
// DOS files on the host: opened for reading only, read in blocks of an exact
// size, host errors turned into DOS error numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "pc/hardware/dos_error.h"

namespace retroview {

struct Pc;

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
};

// The empty name opens the console's input, which is never closed.
[[nodiscard]] DosError DosOpenForReading(Pc& pc, std::string_view name, DosFile& file);
// Exactly `size` bytes or an error: a shorter delivery is disk_read_error.
[[nodiscard]] DosError DosReadExact(Pc& pc, DosFile& file, uint8_t* data, size_t size);
[[nodiscard]] DosError DosClose(Pc& pc, DosFile& file);

// The DOS number for a host errno of an open, or of a read.
DosError DosErrorFromOpenErrno(int host_errno);
DosError DosErrorFromReadErrno(int host_errno);

}  // namespace retroview
