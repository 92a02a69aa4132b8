/* The stdio floor: the header, then one fread a row into a row buffer, as a
 * plain C program that walks an RGB file row by row would do it. */
#include <stdlib.h>

#include "rgb_floor.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.rgb\n", argv[0]);
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  uint8_t header[4];
  if (file == NULL || fread(header, 1, 4, file) != 4) return 1;
  const size_t row_bytes = FloorRowBytes(header), rows = FloorRowCount(header);
  uint8_t* row = malloc(row_bytes > 0 ? row_bytes : 1);
  if (row == NULL) return 1;
  uint32_t sum = 0;
  size_t done = 0;
  for (; done < rows; ++done) {
    if (fread(row, 1, row_bytes, file) != row_bytes) break;
    sum = FloorTouch(row, row_bytes, sum);
  }
  free(row);
  fclose(file);
  return FloorReport(sum, done, rows);
}
