#include "picture/screen_file.h"

#include "format/rgb_header.h"
#include "picture/convert.h"
#include "picture/decode.h"
#include "picture/encode.h"
#include "picture/read_input.h"

namespace retroview {
namespace {

bool IsWholeRgbFile(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kRgbHeaderBytes) return false;
  const RgbHeader header = DecodeRgbHeader({bytes[0], bytes[1], bytes[2], bytes[3]});
  return header.width_px >= 0 && header.height_px >= 0 &&
         bytes.size() == kRgbHeaderBytes + RgbPixelBytes(header.width_px, header.height_px);
}

}  // namespace

std::vector<uint8_t> RgbFileForScreen(std::vector<uint8_t> picture_bytes, const ScreenFacts& screen) {
  if (SniffInputFormat(picture_bytes) == InputFormat::kRgb) {
    const char* other = OtherFormatName(picture_bytes);
    if (other != nullptr && !IsWholeRgbFile(picture_bytes)) throw OtherFormatError(other, "retroview");
    return picture_bytes;
  }
  Conversion fit_and_pad;
  fit_and_pad.fit_screen = &screen;
  fit_and_pad.pad = true;
  const Picture fitted = ConvertPicture(DecodePicture(std::move(picture_bytes)), fit_and_pad);
  std::vector<uint8_t> file;
  EncodeRgb(fitted, [&file](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    file.insert(file.end(), bytes, bytes + size);
  });
  return file;
}

std::vector<uint8_t> RgbFileForScreen(const std::string& path, const ScreenFacts& screen) {
  return RgbFileForScreen(ReadInput(path), screen);
}

}  // namespace retroview
