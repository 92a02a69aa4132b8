// Telling the input formats apart by their first bytes.

#include <cstring>
#include <string>

#include "picture/decode.h"

namespace retroview {
namespace {

bool StartsWith(const std::vector<uint8_t>& bytes, const char* prefix, size_t length, size_t at = 0) {
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, prefix, length) == 0;
}

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// An RGB file can begin with any bytes, so these are named only when the
// bytes do not make a valid RGB file either.
const char* OtherFormatName(const std::vector<uint8_t>& bytes) {
  if (StartsWith(bytes, "GIF8", 4)) return "a GIF picture";
  if (StartsWith(bytes, "BM", 2)) return "a BMP picture";
  if (StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4)) return "a TIFF picture";
  if (StartsWith(bytes, "RIFF", 4) && StartsWith(bytes, "WEBP", 4, 8)) return "a WebP picture";
  if (StartsWith(bytes, "ftyp", 4, 4)) return "a HEIF/AVIF picture or a video";
  if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7' && IsSpace(bytes[2])) {
    return "a plain-text PPM/PGM, a PBM or a PAM file (only binary PPM and PGM are read)";
  }
  return nullptr;
}

PictureError OtherFormatError(const char* other, std::string_view reader) {
  return PictureError(std::string("is ") + other + "; " + std::string(reader) +
                      " reads PNG, JPEG, binary PPM/PGM and RGB files");
}

InputFormat SniffInputFormat(const std::vector<uint8_t>& bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return InputFormat::kPng;
  if (StartsWith(bytes, "\xff\xd8\xff", 3)) return InputFormat::kJpeg;
  if (bytes.size() >= 3 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') && IsSpace(bytes[2])) {
    return InputFormat::kPnm;
  }
  return InputFormat::kRgb;
}

Picture DecodePicture(std::vector<uint8_t>&& bytes) {
  switch (SniffInputFormat(bytes)) {
    case InputFormat::kPng:
      return DecodePng(bytes);
    case InputFormat::kJpeg:
      return DecodeJpeg(bytes);
    case InputFormat::kPnm:
      return DecodePnm(bytes);
    case InputFormat::kRgb:
      break;
  }
  const char* other = OtherFormatName(bytes);
  try {
    return DecodeRgb(std::move(bytes));
  } catch (const PictureError&) {
    if (other == nullptr) throw;
    throw OtherFormatError(other, "rgbconv");
  }
}

}  // namespace retroview
