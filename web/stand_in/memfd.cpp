// Until the command line's drawing path needs no console file: emscripten's
// libc has no memfd_create; a file of its in-memory file system serves.
#include <fcntl.h>
#include <unistd.h>
#include <string>

extern "C" int memfd_create(const char* name, unsigned int) {
  static int serial = 0;
  const std::string path = std::string("/tmp/") + name + std::to_string(++serial);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}
