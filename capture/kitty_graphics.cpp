/*
 * Turns a picture into terminal escapes that carry it as deflated RGB. Both public functions check
 * the shape first, then differ only in how a pixel's colour is found: through the image's colour
 * table or straight from an RGB array. BlockPixels enlarges the pixels, and Escapes deflates them,
 * encodes them as base64 and cuts the text into chunks. Escapes works out the enlarged size again
 * for the header, so it must be given the same width, height and block as BlockPixels.
 */
#include "capture/kitty_graphics.h"

#include <zlib.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

namespace retroview {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Four characters for every three bytes begun: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t triple = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    for (const int shift : {18, 12, 6, 0}) out += kBase64[(triple >> shift) & 63];
  }
  // One byte left over gives two characters and "==", two bytes give three and "="; the missing
  // low bits are zero, so the length stays a multiple of four.
  if (const size_t left = bytes.size() - i; left > 0) {
    uint32_t triple = uint32_t{bytes[i]} << 16;
    if (left == 2) triple |= uint32_t{bytes[i + 1]} << 8;
    out += kBase64[(triple >> 18) & 63];
    out += kBase64[(triple >> 12) & 63];
    out += left == 2 ? kBase64[(triple >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The pixels in blocks, three bytes a pixel; `color(x, y)` is 0xRRGGBB.
template <typename ColorAt>
std::vector<uint8_t> BlockPixels(int width, int height, BlockFactors block, ColorAt color) {
  const size_t shown_width = static_cast<size_t>(width) * static_cast<size_t>(block.x);
  std::vector<uint8_t> rgb;
  rgb.reserve(shown_width * static_cast<size_t>(height) * static_cast<size_t>(block.y) * 3);
  std::vector<uint8_t> row;
  row.reserve(shown_width * 3);
  for (int y = 0; y < height; ++y) {
    row.clear();
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = color(x, y);
      for (int k = 0; k < block.x; ++k) {
        row.push_back(static_cast<uint8_t>(pixel >> 16));
        row.push_back(static_cast<uint8_t>(pixel >> 8));
        row.push_back(static_cast<uint8_t>(pixel));
      }
    }
    // The widened row is built once and appended block.y times, so `color` is asked once for each
    // source pixel.
    for (int k = 0; k < block.y; ++k) rgb.insert(rgb.end(), row.begin(), row.end());
  }
  return rgb;
}

// Must run before BlockPixels, whose casts to size_t would turn a negative size or block into a
// huge reservation.
void CheckShape(int width, int height, bool has_pixels, BlockFactors block) {
  if (width <= 0 || height <= 0 || !has_pixels) throw std::invalid_argument("a kitty image needs pixels");
  if (block.x < 1 || block.y < 1) throw std::invalid_argument("kitty blocks must be at least one pixel");
}

// Deflated first: the blocks repeat every pixel and every row, which deflate
// takes to a tenth or less, and over ssh the bytes are the wait.
std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
  // The worst-case size goes in as the buffer's capacity; compress2 replaces it with the length
  // really written, to which the buffer is then cut.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> deflated(size);
  if (compress2(deflated.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK)
    throw std::bad_alloc();
  deflated.resize(size);
  return deflated;
}

std::string Escapes(const std::vector<uint8_t>& rgb, int width, int height, BlockFactors block, KittyLayer layer) {
  const size_t shown_width = static_cast<size_t>(width) * static_cast<size_t>(block.x);
  const size_t shown_height = static_cast<size_t>(height) * static_cast<size_t>(block.y);
  const std::string data = Base64(Deflated(rgb));
  std::string out;
  out.reserve(data.size() + data.size() / kKittyChunkBytes * 16 + 64);
  // 10000 characters go out as 4096, 4096 and 1808, marked m=1, m=1 and m=0. The chunk size is a
  // multiple of four, so no base64 group is split between escapes.
  for (size_t at = 0; at < data.size() || at == 0; at += kKittyChunkBytes) {
    const bool more = at + kKittyChunkBytes < data.size();
    out += "\x1b_G";
    // Only the first escape describes the picture; the later ones carry just the m key and more
    // data. s and v count enlarged pixels, so s * v * 3 must equal the inflated length.
    if (at == 0) {
      out += "a=T,f=24,s=" + std::to_string(shown_width) + ",v=" + std::to_string(shown_height) + ",o=z,q=2,C=1,";
      // Below this z-index the picture lies under the text and under the
      // cells of a background colour of their own.
      if (layer == KittyLayer::under_text) out += "z=-1073741825,";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, kKittyChunkBytes);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

}  // namespace

std::string KittyImage(const IndexedImage& image, BlockFactors block) {
  CheckShape(image.width, image.height, image.pixels != nullptr, block);
  return Escapes(
      BlockPixels(image.width, image.height, block, [&image](int x, int y) { return image.colors[image.At(x, y)]; }),
      image.width, image.height, block, KittyLayer::over_text);
}

std::string KittyRgb(const uint32_t* rgb, int width, int height, size_t stride, BlockFactors block, KittyLayer layer) {
  CheckShape(width, height, rgb != nullptr, block);
  return Escapes(BlockPixels(width, height, block,
                             [rgb, stride](int x, int y) {
                               return rgb[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
                             }),
                 width, height, block, layer);
}

}  // namespace retroview
