#pragma once
#include <cstdint>

namespace retroview {

// DOS error numbers as the run-time error report shows them.
enum class DosError : uint16_t {
  none = 0,
  file_not_found = 2,  // no such file
  path_not_found = 3,  // a missing or non-directory parent
  too_many_open_files = 4,
  access_denied = 5,      // no permission, or the name is a directory
  disk_read_error = 100,  // a block read delivered fewer bytes than asked, or failed
  heap_overflow = 203,    // a heap request found no room
};

}  // namespace retroview
