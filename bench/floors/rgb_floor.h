/* What the three floor programs share: the RGB header and the touch of every
 * byte, so that the only difference between them is how the bytes arrive. */
#ifndef RGB_FLOOR_H
#define RGB_FLOOR_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

/* The header as the viewer reads it: signed 16-bit little-endian width and
 * height. Rows of a negative width hold no bytes; a height below 1 has no
 * rows (the wrap of -32768 is left out: no benchmark picture has it). */
static inline size_t FloorRowBytes(const uint8_t header[4]) {
  const int16_t width = (int16_t)(header[0] | header[1] << 8);
  return width > 0 ? 3u * (size_t)width : 0u;
}

static inline size_t FloorRowCount(const uint8_t header[4]) {
  const int16_t height = (int16_t)(header[2] | header[3] << 8);
  return height > 0 ? (size_t)height : 0u;
}

/* Every byte is looked at once, cheaply, so the reading cannot be skipped. */
static inline uint32_t FloorTouch(const uint8_t* bytes, size_t count, uint32_t sum) {
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

/* The sum goes to standard output (the benchmark sends it to /dev/null);
 * the exit status says whether every row arrived. */
static inline int FloorReport(uint32_t sum, size_t rows_read, size_t rows_wanted) {
  printf("%u\n", (unsigned)sum);
  return rows_read == rows_wanted ? 0 : 1;
}

#endif
