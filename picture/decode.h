#pragma once
// Turning the bytes of an input file into a picture. Each input format has a
// decoder of its own; DecodePicture tells them apart by their first bytes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "picture/picture.h"

namespace retroview {

enum class InputFormat { kPng, kJpeg, kPnm, kRgb };

// PNG, JPEG and binary PPM/PGM by their signatures; anything else is taken for
// an RGB file. Other well-known picture formats are refused by name, so that
// their users are not told about a broken RGB header.
InputFormat SniffInputFormat(const std::vector<uint8_t>& bytes);

// Well-known picture formats that are not read, by their signatures: "a GIF
// picture" and the like, or nullptr.
const char* OtherFormatName(const std::vector<uint8_t>& bytes);
// "is a GIF picture; rgbconv reads ..." for the program `reader`.
PictureError OtherFormatError(const char* other, std::string_view reader);

Picture DecodePng(const std::vector<uint8_t>& bytes);
Picture DecodeJpeg(const std::vector<uint8_t>& bytes);
Picture DecodePnm(const std::vector<uint8_t>& bytes);
// Takes the bytes over: the pixels of an RGB file already are a picture.
Picture DecodeRgb(std::vector<uint8_t>&& bytes);

Picture DecodePicture(std::vector<uint8_t>&& bytes);

}  // namespace retroview
