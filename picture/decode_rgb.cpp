// The RGB file itself as input: its header, then the pixels.

#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"

namespace retroview {
namespace {

struct RgbDecoder : PictureDecoder {
  RgbDecoder(PictureStream& input, PictureKind other) : stream(input), other_kind(other) {}

  // Anything not recognised as another format ends up here, so every message
  // allows for the file not being a picture at all; one that looks like a
  // format known by name is called that instead.
  [[noreturn]] void Refuse(const std::string& message) const {
    if (other_kind != PictureKind::rgb) throw UnreadKindError(other_kind, "rgbconv");
    throw PictureError(message);
  }

  std::string HeaderSays() const {
    return "as an RGB file its header gives " + SizeText(size.width_px, size.height_px) + ", " +
           std::to_string(expected_bytes) + " bytes";
  }

  void CheckFileSize(uint64_t file_bytes) const {
    if (file_bytes < expected_bytes) {
      Refuse("not a picture, or a truncated RGB file: " + HeaderSays() + ", but the file has only " +
             std::to_string(file_bytes));
    }
    if (file_bytes > expected_bytes) {
      Refuse("not a picture: in none of the formats read, and " + HeaderSays() + ", but the file has " +
             std::to_string(file_bytes));
    }
  }

  void ReadRows(RowSink& sink) override {
    std::vector<uint8_t> row(RgbPixelBytes(size.width_px, 1));
    for (int y = 0; y < size.height_px; ++y) {
      const size_t got = ReadUpTo(stream, row.data(), row.size());
      if (got < row.size()) CheckFileSize(stream.taken);
      sink.Row(row.data());
    }
    // Bytes after the picture make it no RGB file.
    CheckFileSize(stream.taken + SkipToEnd(stream));
  }

  PictureStream& stream;
  PictureKind other_kind;
  uint64_t expected_bytes = 0;
};

}  // namespace

std::optional<std::string> RgbMisfit(std::span<const uint8_t> start, uint64_t file_bytes) {
  const std::optional<RgbHeader> header = RgbFileHeader(start);
  if (!header) return "it is too short for the header (" + std::to_string(file_bytes) + " bytes)";
  if (header->width_px < 0 || header->height_px < 0)
    return "its header gives a negative size, " + SizeText(header->width_px, header->height_px);
  const uint64_t expected = kRgbHeaderBytes + RgbPixelBytes(header->width_px, header->height_px);
  if (file_bytes == expected) return std::nullopt;
  return "its header gives " + SizeText(header->width_px, header->height_px) + " (" + std::to_string(expected) +
         " bytes), but the file has " + (file_bytes < expected ? "only " : "") + std::to_string(file_bytes);
}

std::unique_ptr<PictureDecoder> OpenRgb(PictureStream& stream, PictureKind other) {
  auto decoder = std::make_unique<RgbDecoder>(stream, other);
  std::array<uint8_t, kRgbHeaderBytes> header_bytes{};
  const size_t got = ReadUpTo(stream, header_bytes.data(), header_bytes.size());
  if (got < kRgbHeaderBytes) {
    decoder->Refuse("not a picture: too short even for the header of an RGB file (" + std::to_string(got) + " bytes)");
  }
  const RgbHeader header = DecodeRgbHeader(header_bytes);
  decoder->size = {header.width_px, header.height_px};
  if (header.width_px < 0 || header.height_px < 0) {
    decoder->Refuse(
        "not a picture: in none of the formats read, and as an RGB file its header gives a negative size, " +
        SizeText(header.width_px, header.height_px));
  }
  decoder->expected_bytes = kRgbHeaderBytes + RgbPixelBytes(header.width_px, header.height_px);
  // A file's size is known at once: a wrong one is refused before any row.
  if (stream.known_size) decoder->CheckFileSize(*stream.known_size);
  return decoder;
}

}  // namespace retroview
