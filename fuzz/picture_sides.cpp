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

uint32_t Little16(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }
void PutLittle16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

// The logical screen's sides after the signature, then the first frame's in
// its image descriptor, after the colour table and any extensions.
void MapGif(std::vector<uint8_t>& file) {
  if (file.size() < 13) return;
  for (size_t side : {size_t(6), size_t(8)}) PutLittle16(&file[side], SideInRange(Little16(&file[side])));
  size_t at = 13 + ((file[10] & 0x80) ? 3 * (size_t(2) << (file[10] & 7)) : 0);
  while (at + 2 < file.size() && file[at] == 0x21) {
    at += 2;
    while (at < file.size() && file[at] != 0) at += file[at] + 1;
    ++at;
  }
  if (at + 9 > file.size() || file[at] != 0x2c) return;
  for (size_t side : {at + 5, at + 7}) PutLittle16(&file[side], SideInRange(Little16(&file[side])));
}

// Width and height after the file header: 16 bits each in the oldest
// header, 32 (the height signed: negative for rows top down) in the others.
void MapBmp(std::vector<uint8_t>& file) {
  if (file.size() < 26) return;
  if (Little16(&file[14]) == 12) {
    for (size_t side : {size_t(18), size_t(20)}) PutLittle16(&file[side], SideInRange(Little16(&file[side])));
    return;
  }
  for (size_t side : {size_t(18), size_t(22)}) {
    const auto value = int32_t(Little16(&file[side]) | Little16(&file[side + 2]) << 16);
    const uint32_t mapped = SideInRange(uint32_t(value < 0 ? -int64_t(value) : value));
    const uint32_t stored = value < 0 ? uint32_t(-int64_t(mapped)) : mapped;
    PutLittle16(&file[side], stored & 0xffff);
    PutLittle16(&file[side + 2], stored >> 16);
  }
}

// The window's right and bottom, kept within reach of its left and top.
void MapPcx(std::vector<uint8_t>& file) {
  for (size_t low : {size_t(4), size_t(6)}) {
    const uint32_t start = Little16(&file[low]), end = Little16(&file[low + 4]);
    if (end >= start) PutLittle16(&file[low + 4], start + SideInRange(end - start));
  }
}

// The BMHD's width and height, big-endian, wherever the chunk lies before
// the BODY.
void MapIlbm(std::vector<uint8_t>& file) {
  const auto big16 = [&file](size_t at) { return uint32_t(file[at]) << 8 | file[at + 1]; };
  for (size_t at = 12; at + 8 + 4 <= file.size();) {
    const uint32_t length = big16(at + 4) << 16 | big16(at + 6);
    if (std::memcmp(&file[at], "BMHD", 4) == 0) {
      for (const size_t side : {at + 8, at + 10}) {
        const uint32_t mapped = SideInRange(big16(side));
        file[side] = uint8_t(mapped >> 8);
        file[side + 1] = uint8_t(mapped);
      }
      return;
    }
    if (length > file.size()) return;
    at += 8 + length + (length & 1);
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
    case PictureKind::gif:
      MapGif(file);
      break;
    case PictureKind::bmp:
      MapBmp(file);
      break;
    case PictureKind::pcx:
      MapPcx(file);
      break;
    case PictureKind::ilbm:
      MapIlbm(file);
      break;
    default:
      break;
  }
}

}  // namespace retroview::fuzzing
