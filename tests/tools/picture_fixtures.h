#pragma once
// Pictures made by the converter's tests with the real libraries: PNGs of
// every colour type and depth, JPEGs, and the converter's PNG output read
// back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rgbconv_testing {

// A PNG as stored: `rows` holds the packed rows exactly as the file's colour
// type and bit depth lay them out (16-bit samples most significant byte first).
struct PngFixture {
  int width = 0;
  int height = 0;
  int color_type = 0;  // PNG_COLOR_TYPE_*
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<uint8_t> rows;
  std::vector<std::array<uint8_t, 3>> palette;
  std::vector<uint8_t> palette_alpha;  // tRNS of a palette picture
  bool has_color_key = false;          // tRNS of a grey or RGB picture
  uint16_t key_grey = 0, key_red = 0, key_green = 0, key_blue = 0;
  uint32_t phys_across = 0, phys_down = 0;  // pHYs, pixels a unit; 0: none written
  std::string icc = {};                     // iCCP's profile; empty: none written
  double gamma = 0;                         // gAMA; 0: none written
  bool srgb = false;                        // an sRGB chunk
};

std::string PngBytes(const PngFixture& spec);

// An 8-bit RGB PNG of the given pixels (3 bytes a pixel, row by row).
std::string RgbPngBytes(int width, int height, const std::vector<uint8_t>& rgb, bool interlaced = false);

struct JpegFixture {
  int width = 0;
  int height = 0;
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK (libjpeg marks it as Adobe's, stored inverted)
  std::vector<uint8_t> samples;
  int quality = 100;
  bool progressive = false;
  int exif_orientation = 0;  // 1 to 8 writes an Exif segment holding it
  bool exif_big_endian = false;
  std::string icc = {};  // an ICC profile in APP2; empty: none
};

std::string JpegBytes(const JpegFixture& spec);

// A PNG written by the converter: its size, its header's colour type and bit
// depth, and its pixels as RGB. Fails the test (and returns an empty picture)
// if the file is not a PNG.
struct DecodedPng {
  int width = 0;
  int height = 0;
  int color_type = -1;
  int bit_depth = 0;
  std::vector<uint8_t> rgb;
};

DecodedPng ReadRgbPng(const std::string& path);

// The RGB file format, for building inputs and reading outputs.
std::string RgbFile(int width, int height, const std::vector<uint8_t>& rgb);
struct RgbPicture {
  int width = -1;
  int height = -1;
  std::vector<uint8_t> rgb;
};
// Fails the test if the bytes are not a whole RGB file.
RgbPicture ParseRgbFile(const std::string& bytes);

}  // namespace rgbconv_testing
