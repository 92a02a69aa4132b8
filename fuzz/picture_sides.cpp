#include "picture_sides.h"

#include <zlib.h>

#include <algorithm>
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

// The logical screen's sides after the signature, then every frame's in its
// image descriptor, after the colour tables, extensions and the frames'
// data before it.
void MapGif(std::vector<uint8_t>& file) {
  if (file.size() < 13) return;
  for (size_t side : {size_t(6), size_t(8)}) PutLittle16(&file[side], SideInRange(Little16(&file[side])));
  size_t at = 13 + ((file[10] & 0x80) ? 3 * (size_t(2) << (file[10] & 7)) : 0);
  // Sub-blocks: a length, that many bytes, until a length of 0.
  const auto pass_blocks = [&] {
    while (at < file.size() && file[at] != 0) at += file[at] + 1;
    ++at;
  };
  while (at < file.size()) {
    if (file[at] == 0x21) {  // an extension: its label, then its blocks
      at += 2;
      pass_blocks();
    } else if (file[at] == 0x2c && at + 10 <= file.size()) {  // a frame
      for (size_t side : {at + 5, at + 7}) PutLittle16(&file[side], SideInRange(Little16(&file[side])));
      const uint8_t flags = file[at + 9];
      at += 10 + ((flags & 0x80) ? 3 * (size_t(2) << (flags & 7)) : 0);
      ++at;  // the LZW code size
      pass_blocks();
    } else {
      return;  // the trailer, or damage: left for the decoder to find
    }
  }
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

// The first directory's width, length and tile sides (256, 257, 322, 323),
// in either byte order, in classic TIFF (12-byte entries) or BigTIFF
// (20-byte entries, 64-bit offsets); a SHORT, LONG or LONG8 each.
void MapTiff(std::vector<uint8_t>& file) {
  if (file.size() < 16) return;
  const bool big_endian = file[0] == 'M';
  const auto read = [&](size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(file[at + size_t(big_endian ? bytes - 1 - i : i)]) << (8 * i);
    return value;
  };
  const auto write = [&](size_t at, int bytes, uint64_t value) {
    for (int i = 0; i < bytes; ++i) file[at + size_t(big_endian ? bytes - 1 - i : i)] = uint8_t(value >> (8 * i));
  };
  const bool big_tiff = read(2, 2) == 43;
  const int offset_bytes = big_tiff ? 8 : 4, count_bytes = big_tiff ? 8 : 2, entry_bytes = big_tiff ? 20 : 12;
  const uint64_t directory = read(big_tiff ? 8 : 4, offset_bytes);
  if (directory > file.size() || file.size() - directory < uint64_t(count_bytes)) return;
  const uint64_t entries = read(size_t(directory), count_bytes);
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t at = directory + uint64_t(count_bytes) + i * uint64_t(entry_bytes);
    if (at + uint64_t(entry_bytes) > file.size()) return;
    const uint64_t tag = read(size_t(at), 2), type = read(size_t(at) + 2, 2);
    if (tag != 256 && tag != 257 && tag != 322 && tag != 323) continue;
    const size_t value = size_t(at) + 4 + size_t(offset_bytes);
    const int bytes = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
    if (bytes > 0 && bytes <= offset_bytes) write(value, bytes, SideInRange(uint32_t(read(value, bytes))));
  }
}

uint32_t Little24(const uint8_t* at) { return Little16(at) | uint32_t(at[2]) << 16; }
void PutLittle24(uint8_t* at, uint32_t value) {
  PutLittle16(at, value & 0xffff);
  at[2] = uint8_t(value >> 16);
}
// A side stored less one.
void MapLessOne24(uint8_t* at) { PutLittle24(at, std::max<uint32_t>(SideInRange(Little24(at) + 1), 1) - 1); }

// The chunks from `at` to `end`: the canvas (VP8X), each frame (ANMF, and
// the chunks inside it), a lossy picture's sides (VP8, 14 bits each and 2 of
// scaling) and a lossless one's (VP8L, 14 bits each less one).
void MapWebpChunks(std::vector<uint8_t>& file, size_t at, size_t end) {
  while (at + 8 <= end) {
    const uint32_t size = Little16(&file[at + 4]) | Little16(&file[at + 6]) << 16;
    const size_t payload = at + 8;
    if (size > end - payload) return;
    const uint8_t* type = &file[at];
    if (std::memcmp(type, "VP8X", 4) == 0 && size >= 10) {
      MapLessOne24(&file[payload + 4]);
      MapLessOne24(&file[payload + 7]);
    } else if (std::memcmp(type, "ANMF", 4) == 0 && size >= 16) {
      MapLessOne24(&file[payload + 6]);
      MapLessOne24(&file[payload + 9]);
      MapWebpChunks(file, payload + 16, payload + size);
    } else if (std::memcmp(type, "VP8 ", 4) == 0 && size >= 10) {
      for (size_t side : {payload + 6, payload + 8}) {
        const uint32_t stored = Little16(&file[side]);
        PutLittle16(&file[side], (stored & 0xc000) | SideInRange(stored & 0x3fff));
      }
    } else if (std::memcmp(type, "VP8L", 4) == 0 && size >= 5) {
      uint32_t bits = Little16(&file[payload + 1]) | Little16(&file[payload + 3]) << 16;
      const uint32_t width = std::max<uint32_t>(SideInRange((bits & 0x3fff) + 1), 1) - 1;
      const uint32_t height = std::max<uint32_t>(SideInRange((bits >> 14 & 0x3fff) + 1), 1) - 1;
      bits = (bits & 0xf0000000u) | height << 14 | width;
      PutLittle16(&file[payload + 1], bits & 0xffff);
      PutLittle16(&file[payload + 3], bits >> 16);
    }
    at = payload + size + size % 2;
  }
}

void MapWebp(std::vector<uint8_t>& file) { MapWebpChunks(file, 12, file.size()); }

// Every image's spatial extent (an 'ispe' box: version and flags, then width
// and height, 32 bits each), wherever the boxes nest it.
void MapHeif(std::vector<uint8_t>& file) {
  for (size_t at = 4; at + 16 <= file.size(); ++at)
    if (std::memcmp(&file[at], "ispe", 4) == 0)
      for (size_t side : {at + 8, at + 12}) PutBigEndian32(&file[side], SideInRange(BigEndian32(&file[side])));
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
    case PictureKind::tiff:
      MapTiff(file);
      break;
    case PictureKind::webp:
      MapWebp(file);
      break;
    case PictureKind::heic:
    case PictureKind::avif:
      MapHeif(file);
      break;
    case PictureKind::ilbm:
      MapIlbm(file);
      break;
    default:
      break;
  }
}

}  // namespace retroview::fuzzing
