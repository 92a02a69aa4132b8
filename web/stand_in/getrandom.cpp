// Emscripten's libc of this version has getentropy but not getrandom, which
// the output file writer names its temporaries with (the page writes no
// files, but the writer is linked with the screenshot).
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (size_t done = 0; done < length;) {
    const size_t part = std::min<size_t>(length - done, 256);
    if (getentropy(bytes + done, part) != 0) return -1;
    done += part;
  }
  return static_cast<ssize_t>(length);
}
