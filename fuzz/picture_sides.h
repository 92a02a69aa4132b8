#pragma once
// A picture's header (PNG, JPEG, GIF and each of its frames, BMP, PCX, IFF,
// TIFF and BigTIFF, WebP's canvas and frames, HEIC's and AVIF's images) may
// claim up to 32767x32767 pixels in a few bytes, and some decoders make room
// for the whole claim at once; so the sides the file states are mapped into
// 0..kSideLimit (every side of that range stays as it is), and a PNG's chunk checksums are made right, so
// that changed bytes reach the decoder instead of the checksum test. The RGB
// and PPM/PGM decoders need the pixels' bytes for the size they are told, so
// for them the input's length bounds the work.
#include <cstdint>
#include <vector>

namespace retroview::fuzzing {

inline constexpr uint32_t kSideLimit = 512;

void MapHeader(std::vector<uint8_t>& file);

}  // namespace retroview::fuzzing
