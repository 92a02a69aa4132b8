// The RGB file itself as input: a header of two signed 16-bit little-endian
// numbers, width and height, then the pixels.

#include <string>

#include "tools/rgbconv/decode.h"

namespace rgbconv {
namespace {

int ReadInt16(const std::vector<uint8_t>& bytes, size_t offset) {
  return int(int16_t(uint16_t(bytes[offset] | bytes[offset + 1] << 8)));
}

std::string SizeText(long long width_px, long long height_px) {
  return std::to_string(width_px) + "x" + std::to_string(height_px);
}

}  // namespace

Picture DecodeRgb(std::vector<uint8_t>&& bytes) {
  // Anything not recognised as another format ends up here, so every message
  // allows for the file not being a picture at all.
  if (bytes.size() < 4) {
    throw ConvertError("not a picture: too short even for the header of an RGB file (" +
                       std::to_string(bytes.size()) + " bytes)");
  }
  const int width_px = ReadInt16(bytes, 0);
  const int height_px = ReadInt16(bytes, 2);
  if (width_px < 0 || height_px < 0) {
    throw ConvertError("not a picture: not PNG, JPEG or PPM/PGM, and as an RGB file its header gives a "
                       "negative size, " + SizeText(width_px, height_px));
  }
  const size_t expected = 4 + size_t(3) * size_t(width_px) * size_t(height_px);
  if (bytes.size() < expected) {
    throw ConvertError("not a picture, or a truncated RGB file: as an RGB file its header gives " +
                       SizeText(width_px, height_px) + ", " + std::to_string(expected) +
                       " bytes, but the file has only " + std::to_string(bytes.size()));
  }
  if (bytes.size() > expected) {
    throw ConvertError("not a picture: not PNG, JPEG or PPM/PGM, and as an RGB file its header gives " +
                       SizeText(width_px, height_px) + ", " + std::to_string(expected) +
                       " bytes, but the file has " + std::to_string(bytes.size()));
  }
  Picture picture;
  picture.width_px = width_px;
  picture.height_px = height_px;
  bytes.erase(bytes.begin(), bytes.begin() + 4);
  picture.rgb = std::move(bytes);
  return picture;
}

}  // namespace rgbconv
