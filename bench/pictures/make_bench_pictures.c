/* Draws a benchmark picture at any size, as an RGB file for the viewer and
 * the floors and as a binary PPM for the other programs measured beside it:
 *
 *   make_bench_pictures noise|photo WIDTH HEIGHT BASENAME
 *
 * writes BASENAME.rgb and BASENAME.ppm. "noise" gives every pixel random
 * bytes: the most colours any picture can have, and nothing for a cache of
 * recent colours to find. "photo" is a landscape (sky, sun, hills, a lake,
 * a meadow) drawn in coordinates relative to the size, so every size shows
 * the same scene; smooth areas, hard edges, fine texture and a little sensor
 * noise give it the many distinct colours of a real photograph. Both are the
 * same on every run: the noise comes from a fixed seed. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  double red, green, blue;
} Colour;

/* xorshift32: quick, and the same stream everywhere. */
static uint32_t NextRandom(uint32_t* state) {
  uint32_t x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  *state = x;
  return x;
}

/* A value in [0, 1) fixed by the position alone, for texture. */
static double Hash01(uint32_t x, uint32_t y) {
  uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return (double)(h & 0xFFFFFFu) / 16777216.0;
}

static Colour Mix(Colour a, Colour b, double t) {
  Colour c = {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
  return c;
}

static double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

/* The ridge of the hills at horizontal position u, as a height in [0, 1]
 * counted from the top. */
static double Ridge(double u) {
  return 0.50 - 0.08 * sin(u * 7.0 + 0.6) - 0.04 * sin(u * 23.0) - 0.015 * sin(u * 71.0);
}

static Colour Sky(double u, double v) {
  const Colour zenith = {40, 80, 170}, horizon = {250, 170, 90};
  Colour sky = Mix(zenith, horizon, Clamp01(v / 0.55));
  const double du = (u - 0.70) * 1.33, dv = v - 0.30, d = sqrt(du * du + dv * dv);
  if (d < 0.05) return (Colour){255, 245, 200};
  const double glow = exp(-(d - 0.05) * 9.0);
  return Mix(sky, (Colour){255, 220, 150}, glow);
}

/* The scene at relative position (u, v), both in [0, 1), before noise; x and
 * y (the pixel) place the texture. */
static Colour Scene(double u, double v, uint32_t x, uint32_t y) {
  const double ridge = Ridge(u), water = 0.62;
  if (v < ridge) return Sky(u, v);
  if (v < water) {
    /* Hills: darker and bluer with distance, rock texture. */
    const double depth = (v - ridge) / (water - ridge);
    const Colour far = {90, 90, 120}, near = {60, 95, 50};
    return Mix(Mix(far, near, depth), (Colour){30, 40, 30}, 0.35 * Hash01(x / 3, y / 3));
  }
  if (v < 0.78) {
    /* The lake mirrors sky and hills, broken by ripples. */
    const double mirrored = 2 * water - v + 0.004 * sin(v * 900.0 + u * 40.0);
    const Colour reflection = mirrored < Ridge(u) ? Sky(u, mirrored) : (Colour){55, 70, 70};
    return Mix(reflection, (Colour){20, 50, 80}, 0.35);
  }
  /* The meadow: grass blades and scattered flowers. */
  const double blade = Hash01(x, y / 4);
  if (blade > 0.985) return (Colour){230, 60 + 150 * Hash01(y, x), 90};
  const double light = 0.6 + 0.4 * sin(u * 30.0 + v * 12.0);
  return (Colour){40 + 40 * blade * light, 110 + 90 * light * (0.5 + blade / 2), 30 + 20 * blade};
}

static uint8_t Channel(double value, uint32_t* noise) {
  const double grain = (double)(NextRandom(noise) % 7) - 3.0;
  const double v = value + grain;
  return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
}

static void DrawRow(const char* kind, int width, int height, int y, uint32_t* noise, uint8_t* row) {
  if (strcmp(kind, "noise") == 0) {
    for (int i = 0; i < 3 * width; ++i) row[i] = (uint8_t)(NextRandom(noise) >> 24);
    return;
  }
  const double v = (y + 0.5) / height;
  for (int x = 0; x < width; ++x) {
    const Colour c = Scene((x + 0.5) / width, v, (uint32_t)x, (uint32_t)y);
    row[3 * x] = Channel(c.red, noise);
    row[3 * x + 1] = Channel(c.green, noise);
    row[3 * x + 2] = Channel(c.blue, noise);
  }
}

static FILE* Create(const char* base, const char* extension) {
  char path[4096];
  snprintf(path, sizeof path, "%s%s", base, extension);
  FILE* file = fopen(path, "wb");
  if (file == NULL) perror(path);
  return file;
}

int main(int argc, char** argv) {
  const int width = argc == 5 ? atoi(argv[2]) : 0, height = argc == 5 ? atoi(argv[3]) : 0;
  if (argc != 5 || (strcmp(argv[1], "noise") != 0 && strcmp(argv[1], "photo") != 0) || width < 1 || width > 32767 ||
      height < 1 || height > 32767) {
    fprintf(stderr, "usage: %s noise|photo WIDTH HEIGHT BASENAME (sides 1..32767)\n", argv[0]);
    return 2;
  }
  FILE* rgb = Create(argv[4], ".rgb");
  FILE* ppm = Create(argv[4], ".ppm");
  uint8_t* row = malloc(3 * (size_t)width);
  if (rgb == NULL || ppm == NULL || row == NULL) return 1;
  const uint8_t header[4] = {(uint8_t)width, (uint8_t)(width >> 8), (uint8_t)height, (uint8_t)(height >> 8)};
  fwrite(header, 1, 4, rgb);
  fprintf(ppm, "P6\n%d %d\n255\n", width, height);
  uint32_t noise = 0x2545F491u;
  for (int y = 0; y < height; ++y) {
    DrawRow(argv[1], width, height, y, &noise, row);
    fwrite(row, 1, 3 * (size_t)width, rgb);
    fwrite(row, 1, 3 * (size_t)width, ppm);
  }
  free(row);
  const int failed = ferror(rgb) || ferror(ppm);
  // Both are closed whatever the first gives.
  const int rgb_closed = fclose(rgb);
  const int ppm_closed = fclose(ppm);
  if (rgb_closed != 0 || ppm_closed != 0 || failed) {
    fprintf(stderr, "%s: writing %s failed\n", argv[0], argv[4]);
    return 1;
  }
  return 0;
}
