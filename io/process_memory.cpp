/*
 * Multiplies the physical page count by the page size, taking 4 GiB where sysconf cannot give
 * both, and lowers the result to the soft RLIMIT_AS if one is set.
 */
#include "io/process_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace retroview {

uint64_t MemoryTheProcessMayHave() {
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  uint64_t memory =
      pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) : uint64_t(1) << 32;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    memory = std::min<uint64_t>(memory, limit.rlim_cur);
  return memory;
}

}  // namespace retroview
