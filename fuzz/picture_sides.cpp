#include "picture_sides.h"

#include <zlib.h>

#include <cstring>

#include "format/picture_kinds.h"

namespace retroview::fuzzing {
namespace {

uint32_t BigEndian32(const uint8_t* at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}
void PutBigEndian32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (24 - 8 * i));
}
uint32_t SideInRange(uint32_t side) { return side <= kSideLimit ? side : side % (kSideLimit + 1); }

// The PNG signature, then chunks: length, type, data, checksum of type and data.
void MapPng(std::vector<uint8_t>& file) {
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = BigEndian32(&file[at]);
    if (length > file.size() - at - 12) return;  // cut short: left for the decoder to find
    uint8_t* type = &file[at + 4];
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 8) {
      PutBigEndian32(type + 4, SideInRange(BigEndian32(type + 4)));
      PutBigEndian32(type + 8, SideInRange(BigEndian32(type + 8)));
    }
    PutBigEndian32(type + 4 + length, uint32_t(crc32(0, type, 4 + length)));
    at += 12 + length;
  }
}

// Markers from the start of image on, found as libjpeg finds them: bytes
// that are no marker are passed over, so are fill bytes (0xff) and a stuffed
// zero. The frame header of any SOF marker holds the precision, then height
// and width, two bytes each.
void MapJpeg(std::vector<uint8_t>& file) {
  size_t at = 2;
  while (at + 4 <= file.size()) {
    if (file[at] != 0xff || file[at + 1] == 0xff) {
      ++at;
      continue;
    }
    const uint8_t marker = file[at + 1];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // no length follows
      at += 2;
      continue;
    }
    if (marker == 0xda || marker == 0xd9) return;  // the scan, or the end
    const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame && length >= 7 && at + 9 <= file.size()) {
      for (size_t side : {at + 5, at + 7}) {
        const uint32_t mapped = SideInRange(uint32_t(file[side]) << 8 | file[side + 1]);
        file[side] = uint8_t(mapped >> 8);
        file[side + 1] = uint8_t(mapped);
      }
    }
    at += 2 + length;
  }
}

}  // namespace

void MapHeader(std::vector<uint8_t>& file) {
  switch (PictureKindOf(file)) {
    case PictureKind::png:
      MapPng(file);
      break;
    case PictureKind::jpeg:
      MapJpeg(file);
      break;
    default:
      break;
  }
}

}  // namespace retroview::fuzzing
