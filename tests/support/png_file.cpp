/*
 * Moves indexed pictures between PNG files and memory, holding one byte per pixel whatever depth
 * the file uses. The reader takes libpng's full interface through its fixed order (header, rows,
 * end), then unpacks the rows into colour numbers itself, with the palette left unapplied. The
 * writer goes the other way and stores 8 bits per pixel. They fail differently: the reader throws,
 * the writer just returns.
 */
#include "support/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace retroview::testing {

IndexedPng ReadIndexedPng(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  // The simplified API would expand the palette; use the full one.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  IndexedPng out;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> packed;
  // libpng reports an error by jumping back here, where setjmp then gives a nonzero value; the
  // throw lets `file` close itself.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("bad PNG " + path);
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.bit_depth = png_get_bit_depth(png, info);
  out.color_type = png_get_color_type(png, info);
  if (out.color_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    for (int i = 0; i < count; ++i) out.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
  }
  png_uint_32 px = 0, py = 0;
  int unit = 0;
  // Without this chunk the unit stays -1, which tells a missing aspect from a stored unit of 0.
  if (png_get_pHYs(png, info, &px, &py, &unit) != 0) {
    out.has_phys = true;
    out.phys_x = px;
    out.phys_y = py;
    out.phys_unit = unit;
  }
  const size_t row_bytes = png_get_rowbytes(png, info);
  packed.resize(row_bytes * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) rows.push_back(packed.data() + row_bytes * static_cast<size_t>(y));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // Must come before the unpacking, which counts on the depths an indexed PNG can have (1, 2, 4 or
  // 8): 16 bits would make per_byte 0.
  if (out.color_type != PNG_COLOR_TYPE_PALETTE) throw std::runtime_error("not an indexed PNG: " + path);

  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  const int per_byte = 8 / out.bit_depth;
  const int mask = (1 << out.bit_depth) - 1;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const uint8_t byte = rows[y][x / per_byte];
      // The leftmost pixel sits in the highest bits. At 4 bits per_byte is 2, so x = 2 takes byte
      // 1 with shift 4 and x = 3 the same byte with shift 0.
      const int shift = 8 - out.bit_depth * (x % per_byte + 1);
      out.pixels[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>((byte >> shift) & mask);
    }
  }
  return out;
}

void WriteIndexedPng(const std::string& path, const IndexedPng& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return;
  }
  png_init_io(png, file);
  std::vector<png_color> palette;
  for (const Rgb& c : picture.palette) palette.push_back({c[0], c[1], c[2]});
  // libpng refuses an indexed image without palette entries, so an empty palette gets one black
  // entry.
  if (palette.empty()) palette.push_back({0, 0, 0});
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, const_cast<png_bytep>(picture.pixels.data() + static_cast<size_t>(y) * picture.width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

}  // namespace retroview::testing
