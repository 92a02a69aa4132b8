// The page writes no files and names no temporaries, but the code that
// would is linked with the screenshot; these keep its meaning.
#include "linux_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// getrandom from getentropy, which takes at most 256 bytes a call.
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (size_t done = 0; done < length;) {
    const size_t part = std::min<size_t>(length - done, 256);
    if (getentropy(bytes + done, part) != 0) return -1;
    done += part;
  }
  return static_cast<ssize_t>(length);
}

// Not atomic as Linux's is; nothing in the page races it.
extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path, unsigned int flags) {
  if ((flags & RENAME_NOREPLACE) != 0 && faccessat(new_dir, new_path, F_OK, 0) == 0) {
    errno = EEXIST;
    return -1;
  }
  return renameat(old_dir, old_path, new_dir, new_path);
}
