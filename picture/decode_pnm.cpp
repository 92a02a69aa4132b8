// Binary PGM (P5) and PPM (P6) input: a short text header, then the samples,
// one byte each up to a maximum of 255, two bytes (most significant first)
// above it.

#include <string>

#include "picture/decode.h"
#include "picture/sample_math.h"

namespace retroview {
namespace {

struct PnmCursor {
  const std::vector<uint8_t>& bytes;
  size_t offset;
};

bool IsPnmSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void SkipSpaceAndComments(PnmCursor& cursor) {
  while (cursor.offset < cursor.bytes.size()) {
    const uint8_t c = cursor.bytes[cursor.offset];
    if (IsPnmSpace(c)) {
      ++cursor.offset;
    } else if (c == '#') {
      while (cursor.offset < cursor.bytes.size() && cursor.bytes[cursor.offset] != '\n' &&
             cursor.bytes[cursor.offset] != '\r') {
        ++cursor.offset;
      }
    } else {
      return;
    }
  }
}

// A decimal number of the header. Numbers beyond any size the converter can
// take are held at a ceiling rather than allowed to overflow, so that they are
// refused as too large, not misread.
long long ReadHeaderNumber(PnmCursor& cursor, const char* what) {
  constexpr long long kCeiling = 1'000'000'000;
  SkipSpaceAndComments(cursor);
  const size_t start = cursor.offset;
  long long value = 0;
  while (cursor.offset < cursor.bytes.size() && cursor.bytes[cursor.offset] >= '0' &&
         cursor.bytes[cursor.offset] <= '9') {
    value = value * 10 + (cursor.bytes[cursor.offset] - '0');
    if (value > kCeiling) value = kCeiling;
    ++cursor.offset;
  }
  if (cursor.offset == start) {
    throw PictureError(std::string("not a readable PPM/PGM: the header has no ") + what);
  }
  return value;
}

}  // namespace

Picture DecodePnm(const std::vector<uint8_t>& bytes) {
  PnmCursor cursor{bytes, 2};
  const int channels = bytes[1] == '6' ? 3 : 1;
  const long long width_px = ReadHeaderNumber(cursor, "width");
  const long long height_px = ReadHeaderNumber(cursor, "height");
  const long long max_value = ReadHeaderNumber(cursor, "maximum sample value");
  CheckSideLimits(width_px, height_px, "the picture");
  if (max_value < 1 || max_value > 65535) {
    throw PictureError("not a readable PPM/PGM: the maximum sample value " + std::to_string(max_value) +
                       " is not between 1 and 65535");
  }
  // Exactly one white-space character separates the header from the samples.
  if (cursor.offset >= bytes.size() || !IsPnmSpace(bytes[cursor.offset])) {
    throw PictureError("not a readable PPM/PGM: the header does not end before the samples");
  }
  ++cursor.offset;

  const size_t sample_bytes = max_value > 255 ? 2 : 1;
  const size_t pixels = size_t(width_px) * size_t(height_px);
  const size_t data_bytes = pixels * size_t(channels) * sample_bytes;
  const size_t available = bytes.size() - cursor.offset;
  if (available < data_bytes) {
    throw PictureError("truncated PPM/PGM: " + std::to_string(width_px) + "x" + std::to_string(height_px) +
                       " needs " + std::to_string(data_bytes) + " bytes of samples, the file has " +
                       std::to_string(available));
  }

  Picture picture;
  ReservePicture(picture, int(width_px), int(height_px));
  const uint8_t* data = bytes.data() + cursor.offset;
  const auto max = uint32_t(max_value);
  for (size_t i = 0; i < pixels * size_t(channels); ++i) {
    const uint32_t sample =
        sample_bytes == 2 ? (uint32_t(data[2 * i]) << 8 | data[2 * i + 1]) : data[i];
    if (sample > max) {
      throw PictureError("corrupt PPM/PGM: a sample of " + std::to_string(sample) +
                         " is above the maximum " + std::to_string(max));
    }
    const uint8_t value = max == 255 ? uint8_t(sample) : ScaleToByte(sample, max);
    const int copies = channels == 1 ? 3 : 1;  // grey becomes equal red, green, blue
    for (int c = 0; c < copies; ++c) picture.rgb.push_back(value);
  }
  return picture;
}

}  // namespace retroview
