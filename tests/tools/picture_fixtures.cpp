/*
 * Builds small PNG, JPEG and raw RGB pictures as byte strings, and reads PNG and raw RGB results
 * back into pixels a test can compare. PngBytes owns the libpng structures and has WritePng fill
 * the string through a write callback; RgbPngBytes is a shorthand over it. JpegBytes runs
 * libjpeg's compressor into a memory buffer and builds the Exif marker by hand. The readers report
 * bad input as test failures and still return a result, so a caller's test goes on after one.
 */
#include "picture_fixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace rgbconv_testing {
namespace {

void AppendToString(png_structp png, png_bytep data, size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// Samples are packed without gaps and each row is rounded up to a whole byte: 3 pixels of one
// 4-bit channel are 12 bits, (12 + 7) / 8 = 2 bytes. Grey and palette pictures keep the one
// channel.
size_t PackedRowBytes(const PngFixture& spec) {
  int channels = 1;
  if (spec.color_type == PNG_COLOR_TYPE_RGB) channels = 3;
  if (spec.color_type == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  if (spec.color_type == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  return (size_t(spec.width) * size_t(channels) * size_t(spec.bit_depth) + 7) / 8;
}

// libpng leaves by longjmp on errors; this frame holds nothing with a destructor.
bool WritePng(png_structp png, png_infop info, const PngFixture* spec, std::string* out) {
  // A libpng error in any call below lands here a second time with a nonzero value, so this has to
  // come before the first of them.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendToString, nullptr);
  png_set_IHDR(png, info, png_uint_32(spec->width), png_uint_32(spec->height), spec->bit_depth, spec->color_type,
               spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  if (!spec->palette.empty()) {
    for (size_t i = 0; i < spec->palette.size(); ++i) {
      palette[i] = {spec->palette[i][0], spec->palette[i][1], spec->palette[i][2]};
    }
    png_set_PLTE(png, info, palette, int(spec->palette.size()));
  }
  if (!spec->palette_alpha.empty()) {
    png_set_tRNS(png, info, spec->palette_alpha.data(), int(spec->palette_alpha.size()), nullptr);
  }
  if (spec->has_color_key) {
    png_color_16 key{};
    key.gray = spec->key_grey;
    key.red = spec->key_red;
    key.green = spec->key_green;
    key.blue = spec->key_blue;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // With the unit unknown only the ratio counts: 6 across and 5 down make a pixel 5:6.
  if (spec->phys_across != 0) png_set_pHYs(png, info, spec->phys_across, spec->phys_down, PNG_RESOLUTION_UNKNOWN);
  if (!spec->icc.empty())
    png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE, reinterpret_cast<png_const_bytep>(spec->icc.data()),
                 png_uint_32(spec->icc.size()));
  if (spec->gamma > 0) png_set_gAMA(png, info, spec->gamma);
  if (spec->srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // Writes the chunks that precede the pixels, so the palette, transparency, aspect and colour
  // settings must be made by now.
  png_write_info(png, info);
  const size_t row_bytes = PackedRowBytes(*spec);
  // For Adam7 this gives 7 passes. Each is handed all the full rows, and libpng picks out the
  // pixels that belong to it.
  const int passes = spec->interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < spec->height; ++y) {
      png_write_row(png, spec->rows.data() + size_t(y) * row_bytes);
    }
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string PngBytes(const PngFixture& spec) {
  EXPECT_EQ(spec.rows.size(), PackedRowBytes(spec) * size_t(spec.height)) << "fixture rows of the wrong size";
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The structures live in this frame, outside the one the longjmp returns to, so they are
  // released below whether or not the writing succeeded.
  const bool written = WritePng(png, info, &spec, &out);
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(written) << "libpng refused the fixture";
  return out;
}

std::string RgbPngBytes(int width, int height, const std::vector<uint8_t>& rgb, bool interlaced) {
  PngFixture spec;
  spec.width = width;
  spec.height = height;
  spec.color_type = PNG_COLOR_TYPE_RGB;
  spec.interlaced = interlaced;
  spec.rows = rgb;
  return PngBytes(spec);
}

std::string JpegBytes(const JpegFixture& spec) {
  // The fixtures are always valid, so libjpeg's own error handling (which
  // ends the process) never comes into play.
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates this buffer and replaces it as the data grows; pointer and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(spec.width);
  cinfo.image_height = JDIMENSION(spec.height);
  cinfo.input_components = spec.components;
  cinfo.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 4 ? JCS_CMYK : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; they also reset quality
  // and sampling, so those changes follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, spec.quality, TRUE);
  // No colour subsampling: the tests compare colours pixel by pixel.
  cinfo.comp_info[0].h_samp_factor = 1;
  cinfo.comp_info[0].v_samp_factor = 1;
  if (spec.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // Markers belong between jpeg_start_compress and the first scanline.
  if (!spec.icc.empty())
    jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(spec.icc.data()), unsigned(spec.icc.size()));
  if (spec.exif_orientation > 0) {
    // "Exif\0\0", a TIFF header and one directory with one entry: the
    // orientation, a SHORT, in the byte order the header names.
    const bool big = spec.exif_big_endian;
    std::vector<uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
    // Orientation's tag 0x0112 goes out as 01 12 in big-endian order and as 12 01 in
    // little-endian.
    const auto put16 = [&exif, big](unsigned v) {
      exif.push_back(uint8_t(big ? v >> 8 : v & 0xff));
      exif.push_back(uint8_t(big ? v & 0xff : v >> 8));
    };
    const auto put32 = [&put16, big](unsigned v) {
      put16(big ? v >> 16 : v & 0xffff);
      put16(big ? v & 0xffff : v >> 16);
    };
    exif.push_back(big ? 'M' : 'I');
    exif.push_back(big ? 'M' : 'I');
    put16(42);
    // Counted from the byte order mark, not from "Exif": 2 + 2 + 4 bytes.
    put32(8);       // the directory follows the header
    put16(1);       // one entry
    put16(0x0112);  // orientation
    put16(3);       // SHORT
    put32(1);
    put16(unsigned(spec.exif_orientation));
    // The value field is four bytes wide; a SHORT takes the first two in either byte order, and
    // this fills the rest.
    put16(0);
    put32(0);  // no next directory
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  }
  const size_t row_bytes = size_t(spec.width) * size_t(spec.components);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPLE*>(spec.samples.data() + cinfo.next_scanline * row_bytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  // jpeg_destroy_compress leaves the memory destination's buffer to the caller.
  std::free(buffer);
  return out;
}

DecodedPng ReadRgbPng(const std::string& path) {
  DecodedPng result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << " is not a readable PNG: " << image.message;
    return result;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // The signature's 8 bytes and the whole IHDR chunk, 4 + 4 + 13 + 4. Read separately because the
  // simplified API converts the pixels to 8-bit RGB, hiding the stored depth and colour type.
  png_byte header[33] = {};
  if (file) {
    EXPECT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
    std::fclose(file);
  }
  result.bit_depth = header[24];  // IHDR follows the 8-byte signature and the chunk's length and type
  result.color_type = header[25];
  image.format = PNG_FORMAT_RGB;
  result.width = int(image.width);
  result.height = int(image.height);
  // The size follows from the format set above, three bytes a pixel. The zero fill matters too:
  // without a background colour, libpng composites transparent pixels onto what the buffer holds,
  // here black.
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  png_image_free(&image);
  return result;
}

// The header is width then height, 16 bits each, low byte first: 320 is 0x0140, stored as 40 01.
std::string RgbFile(int width, int height, const std::vector<uint8_t>& rgb) {
  std::string bytes;
  const auto w = uint16_t(width), h = uint16_t(height);
  bytes.push_back(char(w & 0xff));
  bytes.push_back(char(w >> 8));
  bytes.push_back(char(h & 0xff));
  bytes.push_back(char(h >> 8));
  bytes.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
  return bytes;
}

RgbPicture ParseRgbFile(const std::string& bytes) {
  RgbPicture picture;
  if (bytes.size() < 4) {
    ADD_FAILURE() << "an RGB file of " << bytes.size() << " bytes has no header";
    return picture;
  }
  const auto byte = [&bytes](size_t i) { return unsigned(uint8_t(bytes[i])); };
  // The sizes are signed, so FF FF reads as -1; the size check below counts a negative side as 0
  // and then expects the header alone.
  picture.width = int16_t(uint16_t(byte(0) | byte(1) << 8));
  picture.height = int16_t(uint16_t(byte(2) | byte(3) << 8));
  const size_t expected = 4 + size_t(3) * size_t(std::max(picture.width, 0)) * size_t(std::max(picture.height, 0));
  EXPECT_EQ(bytes.size(), expected) << "an RGB file of " << picture.width << "x" << picture.height;
  picture.rgb.assign(bytes.begin() + 4, bytes.end());
  return picture;
}

}  // namespace rgbconv_testing
