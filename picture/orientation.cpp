/*
 * Finds the orientation in an Exif payload and rearranges a picture's pixels to match.
 * ExifOrientation walks the first TIFF directory through TiffReader, checking bounds before each
 * read at an offset taken from the data, and falls back to 1 whenever something does not fit.
 * ApplyOrientation leaves the picture alone for 1 and copies each pixel to its new place for 2 to
 * 8.
 */
#include "picture/orientation.h"

#include <cstring>
#include <new>
#include <utility>

namespace retroview {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

struct TiffReader {
  const uint8_t* data;
  size_t size;
  bool little_endian;

  // Compares by subtraction so that a huge offset cannot wrap round. With size 20, offset 12 and
  // length 12, 12 <= 8 fails.
  bool Has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
  // Checks no bounds; callers ask Has first. Bytes 01 12 give 0x0112 big-endian, 0x1201
  // little-endian.
  uint16_t Short(size_t offset) const {
    return little_endian ? uint16_t(data[offset] | data[offset + 1] << 8)
                         : uint16_t(data[offset] << 8 | data[offset + 1]);
  }
  uint32_t Long(size_t offset) const {
    const uint32_t a = Short(offset), b = Short(offset + 2);
    return little_endian ? (b << 16 | a) : (a << 16 | b);
  }
};

}  // namespace

int ExifOrientation(const uint8_t* payload, size_t size) {
  // "Exif\0\0", then a TIFF header: byte order, 42, the offset of the first
  // directory, whose 12-byte entries hold the orientation among others.
  if (size < 6 + 8 || std::memcmp(payload, "Exif\0\0", 6) != 0) return 1;
  // Offsets in TIFF data count from the byte order mark, so the reader starts after the six Exif
  // bytes. The size check above already covers the eight header bytes read below.
  TiffReader tiff{payload + 6, size - 6, payload[6] == 'I'};
  if (std::memcmp(tiff.data, "II", 2) != 0 && std::memcmp(tiff.data, "MM", 2) != 0) return 1;
  if (tiff.Short(2) != 42) return 1;
  const size_t directory = tiff.Long(4);
  if (!tiff.Has(directory, 2)) return 1;
  const size_t entries = tiff.Short(directory);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (!tiff.Has(entry, 12)) return 1;
    if (tiff.Short(entry) != kOrientationTag) continue;
    if (tiff.Short(entry + 2) != kShortType || tiff.Long(entry + 4) != 1) return 1;
    // A single short fills the first two bytes of the four-byte value field in either byte order,
    // so Short is right here and Long would not be.
    const int orientation = tiff.Short(entry + 8);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
  }
  return 1;
}

void ApplyOrientation(Picture& picture, int orientation) {
  if (orientation <= 1 || orientation > 8) return;
  const int width = picture.width_px, height = picture.height_px;
  const bool swaps_sides = OrientationSwapsSides(orientation);
  const int out_width = swaps_sides ? height : width;
  const int out_height = swaps_sides ? width : height;
  std::vector<uint8_t> turned;
  try {
    // A second buffer is needed because writing in place would overwrite pixels not yet moved.
    turned.resize(picture.rgb.size());
  } catch (const std::bad_alloc&) {
    throw PictureError("not enough memory to turn the picture upright");
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int to_x = x, to_y = y;
      switch (orientation) {
        case 2:
          to_x = width - 1 - x;
          break;  // mirrored
        case 3:
          to_x = width - 1 - x;
          to_y = height - 1 - y;
          break;  // upside down
        case 4:
          to_y = height - 1 - y;
          break;  // mirrored upside down
        case 5:
          to_x = y;
          to_y = x;
          break;  // mirrored along the diagonal
        case 6:
          to_x = height - 1 - y;
          to_y = x;
          break;  // needs a quarter turn clockwise
        case 7:
          to_x = height - 1 - y;
          to_y = width - 1 - x;
          break;  // mirrored along the other diagonal
        case 8:
          to_x = y;
          to_y = width - 1 - x;
          break;  // needs a quarter turn anticlockwise
      }
      const size_t from = (size_t(y) * size_t(width) + size_t(x)) * 3;
      // Rows of the result are out_width long. Turning 3x2 by orientation 6 gives 2x3: pixel (0,
      // 0) goes to (1, 0), byte 3.
      const size_t to = (size_t(to_y) * size_t(out_width) + size_t(to_x)) * 3;
      std::memcpy(turned.data() + to, picture.rgb.data() + from, 3);
    }
  }
  picture.rgb = std::move(turned);
  picture.width_px = out_width;
  picture.height_px = out_height;
}

}  // namespace retroview
