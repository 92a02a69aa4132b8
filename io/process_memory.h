#pragma once
// How much memory this process may have: the machine's, or less where an
// address-space limit is set (ulimit -v). A decoder that must hold a
// picture whole asks it before it does, so that a file claiming more than
// that is refused at once, for want of memory, and not halfway through.
#include <cstdint>

namespace retroview {

uint64_t MemoryTheProcessMayHave();

}  // namespace retroview
