#pragma once
// Reading a picture from its bytes as they come. Each input format has a
// decoder of its own; OpenPicture tells them apart by their first bytes,
// reads the header, and the decoder then hands the rows on one at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "picture/input_stream.h"
#include "picture/picture.h"
#include "picture/rows.h"

namespace retroview {

enum class InputFormat { kPng, kJpeg, kPnm, kRgb };

// How many first bytes tell the formats apart.
inline constexpr size_t kSignatureBytes = 12;

// PNG, JPEG and binary PPM/PGM by their signatures; anything else is taken for
// an RGB file.
InputFormat SniffInputFormat(std::span<const uint8_t> first_bytes);

// Well-known picture formats that are not read, by their signatures: "a GIF
// picture" and the like, or nullptr. An RGB file can begin with any bytes, so
// these are named only when the bytes do not make a valid RGB file either.
const char* OtherFormatName(std::span<const uint8_t> first_bytes);
// "is a GIF picture; rgbconv reads ..." for the program `reader`.
PictureError OtherFormatError(const char* other, std::string_view reader);

struct PictureDecoder {
  virtual ~PictureDecoder() = default;
  // Every row, top to bottom as stored, to `sink`. Throws PictureError for a
  // damaged picture, PictureInterrupted, and whatever the sink throws.
  virtual void ReadRows(RowSink& sink) = 0;

  PictureSize size;     // as stored
  int orientation = 1;  // Exif: 1 as stored; 2 to 8 turned or mirrored (see orientation.h)
};

// Reads the header. Throws PictureError for an empty input, an unreadable
// header, or a picture larger than an RGB file holds.
std::unique_ptr<PictureDecoder> OpenPicture(PictureStream& stream);

std::unique_ptr<PictureDecoder> OpenPng(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenJpeg(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenPnm(PictureStream& stream);
// `other_format`: what the first bytes look like (OtherFormatName), said
// instead of the RGB file's own complaint if the bytes are no RGB file.
std::unique_ptr<PictureDecoder> OpenRgb(PictureStream& stream, const char* other_format);

}  // namespace retroview
