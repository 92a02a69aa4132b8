/* The mmap floor: the whole file mapped, the header, then each row touched
 * where it lies; no copy at all. MAP_POPULATE maps every page in one pass
 * of the kernel instead of a page fault every few pages, the quickest way
 * there is to map a file that is read whole, in order. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rgb_floor.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.rgb\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size < 4) return 1;
  const size_t size = (size_t)info.st_size;
  const uint8_t* map = mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (map == MAP_FAILED) return 1;
  const size_t row_bytes = FloorRowBytes(map), rows = FloorRowCount(map);
  uint32_t sum = 0;
  size_t done = 0;
  for (size_t at = 4; done < rows && at + row_bytes <= size; ++done, at += row_bytes)
    sum = FloorTouch(map + at, row_bytes, sum);
  munmap((void*)map, size);
  close(fd);
  return FloorReport(sum, done, rows);
}
