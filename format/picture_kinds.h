#pragma once
// The picture formats people may hand over in place of an RGB file, told by
// their first bytes: one rule for the viewer's command line, rgbconv and the
// dialogue's hint. What each is called and which are read: picture_formats.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace retroview {

enum class PictureKind {
  rgb,  // none of the others: the RGB file the dialogue reads
  png,
  jpeg,
  gif,
  bmp,
  tiff,
  webp,
  heic,
  avif,
  pcx,
  ilbm,       // IFF ILBM (planar) or PBM (chunky), the paint programs' own
  pnm,        // binary PPM or PGM
  other_pnm,  // plain-text PPM/PGM, PBM or PAM: known, not read
  video,      // an MP4 or QuickTime file: known, not read
  // ANSI, BinaryText or XBin art: never told by first bytes alone, but by
  // the SAUCE record or the name (picture/text_art.h).
  text_art,
};

// Enough of a file's start to tell every kind (a PCX header is 128 bytes).
inline constexpr size_t kPictureKindBytes = 128;

namespace picture_kind_detail {

constexpr bool StartsWith(std::span<const uint8_t> bytes, std::string_view magic, size_t at = 0) {
  if (bytes.size() < at + magic.size()) return false;
  for (size_t i = 0; i < magic.size(); ++i)
    if (bytes[at + i] != static_cast<uint8_t>(magic[i])) return false;
  return true;
}

constexpr uint32_t Little32(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

constexpr uint32_t Little16(std::span<const uint8_t> bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

constexpr bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// "BM" alone would also begin an RGB file 19778 pixels wide; a BMP's
// header size follows at byte 14, one of the few sizes its versions have.
constexpr bool IsBmp(std::span<const uint8_t> bytes) {
  if (!StartsWith(bytes, "BM") || bytes.size() < 18) return false;
  const uint32_t header = Little32(bytes, 14);
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124;
}

// A PCX file has no magic beyond its first byte; the whole 128-byte header
// is checked instead: version, encoding, a depth and plane count that go
// together, and lines long enough for the width.
constexpr bool IsPcx(std::span<const uint8_t> bytes) {
  if (bytes.size() < 128 || bytes[0] != 0x0a) return false;
  const uint8_t version = bytes[1];
  if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5) return false;
  if (bytes[2] != 0 && bytes[2] != 1) return false;
  const uint8_t bits = bytes[3];
  const uint8_t planes = bytes[65];
  const bool known = (bits == 1 && (planes == 1 || planes == 2 || planes == 3 || planes == 4)) ||
                     (bits == 2 && planes == 1) || (bits == 4 && planes == 1) ||
                     (bits == 8 && (planes == 1 || planes == 3 || planes == 4));
  if (!known) return false;
  const uint32_t x_min = Little16(bytes, 4), x_max = Little16(bytes, 8);
  const uint32_t y_min = Little16(bytes, 6), y_max = Little16(bytes, 10);
  if (x_max < x_min || y_max < y_min) return false;
  const uint32_t line_bytes = Little16(bytes, 66);
  return line_bytes != 0 && line_bytes * 8 >= (x_max - x_min + 1) * bits;
}

// HEIF holds both HEVC (HEIC) and AV1 (AVIF) pictures; the brands of the
// "ftyp" box say which. Anything else in that box is a video.
constexpr PictureKind FtypKind(std::span<const uint8_t> bytes) {
  if (!StartsWith(bytes, "ftyp", 4) || bytes.size() < 12) return PictureKind::rgb;
  const uint32_t box = bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | static_cast<uint32_t>(bytes[3]);
  const size_t end = box < bytes.size() ? box : bytes.size();
  bool heif = false;
  for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    for (std::string_view brand : {"avif", "avis"})
      if (StartsWith(bytes, brand, at)) return PictureKind::avif;
    for (std::string_view brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
      if (StartsWith(bytes, brand, at)) heif = true;
  }
  return heif ? PictureKind::heic : PictureKind::video;
}

// Whether the file is exactly as long as the RGB file its first four bytes
// would describe.
constexpr bool IsWholeRgbFile(std::span<const uint8_t> bytes, std::optional<uint64_t> file_size) {
  if (!file_size || bytes.size() < 4) return false;
  const auto side = [&](size_t at) { return static_cast<int16_t>(static_cast<uint16_t>(Little16(bytes, at))); };
  const int width = side(0), height = side(2);
  return width >= 0 && height >= 0 && *file_size == 4 + 3 * uint64_t(width) * uint64_t(height);
}

}  // namespace picture_kind_detail

// What the first bytes (up to kPictureKindBytes) say the file is. Every
// signature but PNG's and JPEG's could also begin an RGB file; a file of
// `file_size` bytes (when known) that is exactly as long as the RGB file its
// first four bytes describe is taken for that RGB file.
constexpr PictureKind PictureKindOf(std::span<const uint8_t> bytes, std::optional<uint64_t> file_size = std::nullopt) {
  using namespace picture_kind_detail;
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return PictureKind::png;
  if (StartsWith(bytes, "\xff\xd8\xff")) return PictureKind::jpeg;
  if (IsWholeRgbFile(bytes, file_size)) return PictureKind::rgb;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return PictureKind::gif;
  // Classic TIFF, and BigTIFF (64-bit offsets: 43 where 42 stands).
  if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)) ||
      StartsWith(bytes, std::string_view("II+\0", 4)) || StartsWith(bytes, std::string_view("MM\0+", 4)))
    return PictureKind::tiff;
  if (StartsWith(bytes, "RIFF") && StartsWith(bytes, "WEBP", 8)) return PictureKind::webp;
  if (const PictureKind ftyp = FtypKind(bytes); ftyp != PictureKind::rgb) return ftyp;
  if (IsBmp(bytes)) return PictureKind::bmp;
  if (IsPcx(bytes)) return PictureKind::pcx;
  if (StartsWith(bytes, "FORM") && (StartsWith(bytes, "ILBM", 8) || StartsWith(bytes, "PBM ", 8)))
    return PictureKind::ilbm;
  if (bytes.size() >= 3 && bytes[0] == 'P' && IsSpace(bytes[2])) {
    if (bytes[1] == '5' || bytes[1] == '6') return PictureKind::pnm;
    if (bytes[1] >= '1' && bytes[1] <= '7') return PictureKind::other_pnm;
  }
  return PictureKind::rgb;
}

}  // namespace retroview
