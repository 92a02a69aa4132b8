/* The read() floor: the header, then the rows through a page-aligned 1 MiB
 * buffer, one read() a buffer (an unaligned buffer makes the kernel's copy
 * slower, which would lower the floor for no reason). */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "rgb_floor.h"

enum { kBufferBytes = 1 << 20, kPageBytes = 4096 };

/* Reads until `count` bytes are in or the file ends; the bytes that came. */
static size_t ReadUpTo(int fd, uint8_t* into, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, into + got, count - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  return got;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.rgb\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  uint8_t header[4];
  if (fd < 0 || ReadUpTo(fd, header, 4) != 4) return 1;
  const size_t row_bytes = FloorRowBytes(header), rows = FloorRowCount(header);
  void* memory = NULL;
  if (posix_memalign(&memory, kPageBytes, kBufferBytes) != 0) return 1;
  uint8_t* buffer = memory;
  const size_t wanted = row_bytes * rows;
  size_t got = 0;
  uint32_t sum = 0;
  while (got < wanted) {
    const size_t ask = wanted - got < kBufferBytes ? wanted - got : kBufferBytes;
    const size_t n = ReadUpTo(fd, buffer, ask);
    sum = FloorTouch(buffer, n, sum);
    got += n;
    if (n < ask) break;
  }
  free(memory);
  close(fd);
  return FloorReport(sum, row_bytes > 0 ? got / row_bytes : rows, rows);
}
