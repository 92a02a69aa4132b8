// Telling the input formats apart by their first bytes.

#include <cstring>
#include <string>

#include "picture/decode.h"

namespace retroview {
namespace {

bool StartsWith(std::span<const uint8_t> bytes, const char* prefix, size_t length, size_t at = 0) {
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, prefix, length) == 0;
}

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

const char* OtherFormatName(std::span<const uint8_t> bytes) {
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

InputFormat SniffInputFormat(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return InputFormat::kPng;
  if (StartsWith(bytes, "\xff\xd8\xff", 3)) return InputFormat::kJpeg;
  if (bytes.size() >= 3 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') && IsSpace(bytes[2])) {
    return InputFormat::kPnm;
  }
  return InputFormat::kRgb;
}

std::unique_ptr<PictureDecoder> OpenPicture(PictureStream& stream) {
  const std::span<const uint8_t> first = Peek(stream, kSignatureBytes);
  if (first.empty()) throw PictureError("is empty, not a picture");
  switch (SniffInputFormat(first)) {
    case InputFormat::kPng:
      return OpenPng(stream);
    case InputFormat::kJpeg:
      return OpenJpeg(stream);
    case InputFormat::kPnm:
      return OpenPnm(stream);
    case InputFormat::kRgb:
      break;
  }
  return OpenRgb(stream, OtherFormatName(first));
}

}  // namespace retroview
