// The RGB file itself as input: its header, then the pixels.

#include <string>

#include "format/rgb_header.h"
#include "picture/decode.h"

namespace retroview {

Picture DecodeRgb(std::vector<uint8_t>&& bytes) {
  // Anything not recognised as another format ends up here, so every message
  // allows for the file not being a picture at all.
  if (bytes.size() < kRgbHeaderBytes) {
    throw PictureError("not a picture: too short even for the header of an RGB file (" +
                       std::to_string(bytes.size()) + " bytes)");
  }
  const RgbHeader header = DecodeRgbHeader({bytes[0], bytes[1], bytes[2], bytes[3]});
  const int width_px = header.width_px;
  const int height_px = header.height_px;
  if (width_px < 0 || height_px < 0) {
    throw PictureError("not a picture: not PNG, JPEG or PPM/PGM, and as an RGB file its header gives a "
                       "negative size, " + SizeText(width_px, height_px));
  }
  const size_t expected = kRgbHeaderBytes + RgbPixelBytes(width_px, height_px);
  if (bytes.size() < expected) {
    throw PictureError("not a picture, or a truncated RGB file: as an RGB file its header gives " +
                       SizeText(width_px, height_px) + ", " + std::to_string(expected) +
                       " bytes, but the file has only " + std::to_string(bytes.size()));
  }
  if (bytes.size() > expected) {
    throw PictureError("not a picture: not PNG, JPEG or PPM/PGM, and as an RGB file its header gives " +
                       SizeText(width_px, height_px) + ", " + std::to_string(expected) +
                       " bytes, but the file has " + std::to_string(bytes.size()));
  }
  Picture picture;
  picture.width_px = width_px;
  picture.height_px = height_px;
  bytes.erase(bytes.begin(), bytes.begin() + kRgbHeaderBytes);
  picture.rgb = std::move(bytes);
  return picture;
}

}  // namespace retroview
