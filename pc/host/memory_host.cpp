#include "pc/host/memory_host.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace retroview {
namespace {

// No terminal is held here, so nothing is given back for a stop.
void EndIfTerminated(const Interrupts& interrupts) { ActOnPendingSignals(interrupts); }

}  // namespace

ptrdiff_t MemoryHost::ReadConsole(uint8_t* data, size_t size) {
  const size_t take = std::min(size, input_.size() - input_taken_);
  std::memcpy(data, input_.data() + input_taken_, take);
  input_taken_ += take;
  return static_cast<ptrdiff_t>(take);
}

// The console's input is all there from the start, so only a host file (a
// FIFO named as the picture) is waited for.
HostPort::Woken MemoryHost::Await(const Awaited& awaited) {
  if (awaited.file_fd >= 0 && !WaitUntilReady(awaited.file_fd, POLLIN, interrupts_.signal_fd))
    EndIfTerminated(interrupts_);
  EndIfTerminated(interrupts_);
  return Woken::input;
}

// Signals are looked for once a frame interval, as with a window: looking
// takes a system call, and this is called once a row.
void MemoryHost::ServiceFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_look_ < kSignalLookInterval) return;
  last_look_ = now;
  EndIfTerminated(interrupts_);
}

}  // namespace retroview
