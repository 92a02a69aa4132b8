/*
 * Writes the adapter's screen colours in four palette formats, each returned as the bytes of a
 * whole file. The three text formats add their own header, if they have one, and share
 * AppendColorLines, which takes a formatter for a single line; the binary Adobe table is filled
 * directly.
 */
#include "capture/export_palette.h"

#include <cstdio>
#include <string>

#include "capture/byte_order.h"
#include "io/shown_text.h"

namespace retroview {
namespace {

// Unsigned, as both the %u and the %x formats expect.
struct Channels {
  unsigned red, green, blue;
};

// 0xAA5500 gives 170, 85 and 0.
Channels ChannelsOf(uint32_t rgb) { return {rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF}; }

void Append(std::vector<uint8_t>& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

// One line per colour of the mode, made by `format_line` into `line`.
template <typename FormatLine>
void AppendColorLines(std::vector<uint8_t>& bytes, const VideoAdapter& adapter, FormatLine format_line) {
  // `format_line` must fit its line in here: snprintf returns the length the full text would need,
  // and that many bytes are appended. The longest now, GIMP's with index 255, takes 22 characters.
  // The terminating null is not counted and stays out of the file.
  char line[64];
  for (int i = 0; i < adapter.num_colors; ++i) {
    const int length = format_line(line, sizeof line, i, ChannelsOf(adapter.screen_colors[i]));
    Append(bytes, std::string_view(line, static_cast<size_t>(length)));
  }
}

}  // namespace

// Columns is a hint for the palette's display: two colours are shown in 2 columns, 256 in 16.
std::vector<uint8_t> GimpPalette(const VideoAdapter& adapter, std::string_view name) {
  std::vector<uint8_t> bytes;
  // The name is one line of the file: a control byte in it would end it.
  Append(bytes, "GIMP Palette\nName: " + ShownText(name) +
                    "\nColumns: " + std::to_string(adapter.num_colors < 16 ? adapter.num_colors : 16) + "\n#\n");
  AppendColorLines(bytes, adapter, [](char* line, size_t size, int index, Channels c) {
    return std::snprintf(line, size, "%3u %3u %3u\tIndex %d\n", c.red, c.green, c.blue, index);
  });
  return bytes;
}

std::vector<uint8_t> HexPalette(const VideoAdapter& adapter) {
  std::vector<uint8_t> bytes;
  // Zero-padded to two digits a channel, so each line keeps six digits: 0x00AA00 becomes 00aa00.
  AppendColorLines(bytes, adapter, [](char* line, size_t size, int, Channels c) {
    return std::snprintf(line, size, "%02x%02x%02x\n", c.red, c.green, c.blue);
  });
  return bytes;
}

std::vector<uint8_t> JascPalette(const VideoAdapter& adapter) {
  std::vector<uint8_t> bytes;
  Append(bytes, "JASC-PAL\r\n0100\r\n" + std::to_string(adapter.num_colors) + "\r\n");
  AppendColorLines(bytes, adapter, [](char* line, size_t size, int, Channels c) {
    return std::snprintf(line, size, "%u %u %u\r\n", c.red, c.green, c.blue);
  });
  return bytes;
}

std::vector<uint8_t> AdobePalette(const VideoAdapter& adapter) {
  std::vector<uint8_t> bytes;
  // The loop runs to 256 whatever the mode, since the format has fixed offsets: 768 bytes of
  // colours, then the two 16-bit fields.
  for (int i = 0; i < 256; ++i) {
    const Channels c = i < adapter.num_colors ? ChannelsOf(adapter.screen_colors[i]) : Channels{0, 0, 0};
    for (const unsigned channel : {c.red, c.green, c.blue}) bytes.push_back(static_cast<uint8_t>(channel));
  }
  // Tells the real colours from the black filling; 16 is stored as the bytes 00 10.
  AppendBe16(bytes, static_cast<uint16_t>(adapter.num_colors));
  AppendBe16(bytes, 0xFFFF);
  return bytes;
}

}  // namespace retroview
