// PCX input, by our own reading of the format: the layouts of the PC's
// adapters and of the paint programs of their time,
//   1 bit, 1 plane        two colours: the header's first two, or black and
//                         white where those are the same
//   1 bit, 2 to 4 planes  up to sixteen colours from the header's palette
//   2 or 4 bits, 1 plane  four or sixteen colours from it, packed
//   8 bits, 1 plane       256 colours from the palette after the pixels
//                         (0x0C, then 768 bytes), grey where there is none
//   8 bits, 3 or 4 planes red, green, blue lines (a fourth is not applied)
// A header palette of nothing but black stands for the default sixteen
// colours of the EGA. The run-length data is decoded as one stream, since
// period writers let runs cross from one line or plane into the next.
//
// The header's resolution gives the pixels' shape where it is not simply the
// picture's size again (which many writers put there): a file written for
// the EGA's 640x350 at 144x105 dots per inch is shown 4:3 again.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"

namespace retroview {
namespace {

constexpr size_t kHeaderBytes = 128;
constexpr uint8_t kPaletteFollows = 0x0C;

uint32_t Le16(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }

// The sixteen colours of the EGA's default palette.
constexpr uint8_t kEgaColors[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                       {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                       {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                       {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

struct PcxDecoder : PictureDecoder {
  void ReadRows(RowSink& sink) override {
    const size_t width = size_t(size.width_px);
    const size_t scanline = line_bytes * size_t(planes);
    std::vector<uint8_t> line(scanline);
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    size_t at = kHeaderBytes;
    for (int y = 0; y < size.height_px; ++y) {
      // One scanline of run-length data; a run may go on into the next.
      size_t filled = 0;
      while (filled < scanline) {
        if (pending > 0) {
          const size_t take = std::min(pending, scanline - filled);
          std::memset(&line[filled], pending_value, take);
          filled += take;
          pending -= take;
          continue;
        }
        if (at >= pixel_data_end) throw PictureError("truncated PCX: the pixels end before the picture does");
        const uint8_t byte = data[at++];
        if (!encoded || byte < 0xC0) {
          line[filled++] = byte;
          continue;
        }
        if (at >= pixel_data_end) throw PictureError("truncated PCX: the pixels end before the picture does");
        pending = byte & 0x3F;
        pending_value = data[at++];
      }
      ConvertLine(line.data(), width, rgb.data());
      sink.Row(rgb.data());
    }
  }

  void ConvertLine(const uint8_t* line, size_t width, uint8_t* rgb) const {
    if (bits == 8 && planes >= 3) {
      for (size_t x = 0; x < width; ++x)
        for (size_t c = 0; c < 3; ++c) rgb[3 * x + c] = line[c * line_bytes + x];
      return;
    }
    for (size_t x = 0; x < width; ++x) {
      uint32_t index = 0;
      if (bits == 8) {
        index = line[x];
      } else if (planes == 1) {
        const size_t per_byte = 8 / size_t(bits);
        const size_t shift = 8 - size_t(bits) * (x % per_byte + 1);
        index = (uint32_t(line[x / per_byte]) >> shift) & ((1u << bits) - 1);
      } else {
        for (int plane = 0; plane < planes; ++plane)
          index |= ((uint32_t(line[size_t(plane) * line_bytes + x / 8]) >> (7 - x % 8)) & 1u) << plane;
      }
      std::memcpy(rgb + 3 * x, &colors[3 * index], 3);
    }
  }

  std::vector<uint8_t> data;  // the whole file
  size_t pixel_data_end = 0;  // before a palette that follows them
  int bits = 0, planes = 0;
  size_t line_bytes = 0;
  bool encoded = true;
  std::vector<uint8_t> colors = std::vector<uint8_t>(3 * 256, 0);
  size_t pending = 0;  // the rest of a run
  uint8_t pending_value = 0;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenPcx(PictureStream& stream) {
  auto decoder = std::make_unique<PcxDecoder>();
  decoder->data = ReadToEnd(stream);
  const std::vector<uint8_t>& data = decoder->data;
  // The sniffer has looked at the whole header already.
  if (data.size() < kHeaderBytes) throw PictureError("truncated PCX: the file ends inside its header");
  const uint8_t* header = data.data();
  decoder->encoded = header[2] == 1;
  decoder->bits = header[3];
  decoder->planes = header[65];
  decoder->line_bytes = Le16(header + 66);
  const int width = int(Le16(header + 8)) - int(Le16(header + 4)) + 1;
  const int height = int(Le16(header + 10)) - int(Le16(header + 6)) + 1;
  CheckSideLimits(width, height, "the picture");
  if (decoder->line_bytes * 8 < size_t(width) * size_t(decoder->bits))
    throw PictureError("not a readable PCX: its lines are too short for its width");
  decoder->size = {width, height};
  decoder->pixel_data_end = data.size();

  std::vector<uint8_t>& colors = decoder->colors;
  if (decoder->bits == 8 && decoder->planes == 1) {
    const bool palette = data.size() >= kHeaderBytes + 769 && data[data.size() - 769] == kPaletteFollows;
    if (palette) {
      std::memcpy(colors.data(), &data[data.size() - 768], 768);
      decoder->pixel_data_end = data.size() - 769;
    } else {
      for (size_t i = 0; i < 256; ++i) colors[3 * i] = colors[3 * i + 1] = colors[3 * i + 2] = uint8_t(i);
    }
  } else if (decoder->bits * decoder->planes <= 4) {
    const uint8_t* palette = header + 16;
    const bool all_black = std::all_of(palette, palette + 48, [](uint8_t b) { return b == 0; });
    if (decoder->bits * decoder->planes == 1 && (all_black || std::equal(palette, palette + 3, palette + 3))) {
      std::memset(&colors[3], 255, 3);
    } else if (all_black) {
      std::memcpy(colors.data(), kEgaColors, sizeof kEgaColors);
    } else {
      std::memcpy(colors.data(), palette, 48);
    }
  }

  const int color_bits = decoder->bits * decoder->planes;
  if (color_bits <= 8) decoder->color_numbers = ColorNumbersOf(colors.data(), size_t{1} << color_bits);

  // Dots per inch: a pixel is as wide as the vertical figure and as tall as
  // the horizontal one, in proportion.
  const uint32_t horizontal_dpi = Le16(header + 12), vertical_dpi = Le16(header + 14);
  const bool just_the_size = horizontal_dpi == uint32_t(width) && vertical_dpi == uint32_t(height);
  if (!just_the_size) decoder->pixel_shape = PixelShapeOfDensity(horizontal_dpi, vertical_dpi);
  // Without them, the size of the screen it was painted on (PC Paintbrush
  // 4 and later), filling the 4:3 tube, where the picture fits on it.
  const uint32_t screen_width = Le16(header + 70), screen_height = Le16(header + 72);
  if (decoder->pixel_shape == PictureSize{1, 1} && screen_width >= uint32_t(width) &&
      screen_height >= uint32_t(height) && screen_height > 0)
    decoder->pixel_shape = PixelShapeOfDensity(3 * screen_width, 4 * screen_height);
  return decoder;
}

}  // namespace retroview
