#pragma once
// The picture formats people may hand over in place of an RGB file, told by
// their first bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace retroview {

enum class PictureKind { none, png, jpeg, gif, bmp, tiff, webp };

// Enough of a file's start to tell every kind.
inline constexpr size_t kPictureKindBytes = 18;

// What the first `size` bytes (up to kPictureKindBytes) say the file is.
constexpr PictureKind PictureKindOf(const uint8_t* bytes, size_t size) {
  const auto starts = [&](std::string_view magic, size_t at = 0) {
    if (size < at + magic.size()) return false;
    for (size_t i = 0; i < magic.size(); ++i)
      if (bytes[at + i] != static_cast<uint8_t>(magic[i])) return false;
    return true;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return PictureKind::png;
  if (starts("\xff\xd8\xff")) return PictureKind::jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return PictureKind::gif;
  if (starts("II*", 0) && starts(std::string_view("\0", 1), 3)) return PictureKind::tiff;
  if (starts(std::string_view("MM\0*", 4))) return PictureKind::tiff;
  if (starts("RIFF") && starts("WEBP", 8)) return PictureKind::webp;
  // "BM" alone would also begin an RGB file 19778 pixels wide; a BMP's
  // header size follows at byte 14.
  if (starts("BM") && size >= 18) {
    const uint32_t header = bytes[14] | bytes[15] << 8 | bytes[16] << 16 | static_cast<uint32_t>(bytes[17]) << 24;
    if (header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124)
      return PictureKind::bmp;
  }
  return PictureKind::none;
}

constexpr std::string_view PictureKindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::png:
      return "PNG";
    case PictureKind::jpeg:
      return "JPEG";
    case PictureKind::gif:
      return "GIF";
    case PictureKind::bmp:
      return "BMP";
    case PictureKind::tiff:
      return "TIFF";
    case PictureKind::webp:
      return "WebP";
    case PictureKind::none:
      break;
  }
  return "";
}

// Whether the viewer's command line opens pictures of the kind.
constexpr bool CommandLineOpens(PictureKind kind) { return kind == PictureKind::png || kind == PictureKind::jpeg; }

}  // namespace retroview
