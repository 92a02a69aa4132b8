// BMP input, by our own reading of the format's common forms: 1, 4 and 8
// bits a pixel through the colour table, 16 and 32 bits through bit masks
// (5-5-5 and 8-8-8 when none are given), 24 bits as blue, green, red; rows
// stored bottom up (the usual way) or top down, uncompressed or run-length
// encoded (RLE8, RLE4). An alpha mask is not applied: most writers leave
// that byte zero, which would make the picture black.
//
// The rows of a bottom-up file come last row first, so the pixel data is
// read whole (it is the file's size) and handed on from the end; so is
// run-length data, each row decoded from where its bytes begin.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/block_means.h"
#include "picture/decode.h"
#include "picture/sample_math.h"

namespace retroview {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpegInside = 4, kPngInside = 5, kAlphaBitFields = 6;

uint32_t Le16(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }
uint32_t Le32(const uint8_t* at) { return Le16(at) | Le16(at + 2) << 16; }

[[noreturn]] void Refuse(const std::string& why) { throw PictureError("not a readable BMP: " + why); }

// One channel of a bit-field pixel: where its bits are and how many.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;  // the mask's bits, shifted down

  static Channel Of(uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    if (mask == 0) return channel;
    channel.shift = std::countr_zero(mask);
    channel.max = mask >> channel.shift;
    return channel;
  }
  uint8_t Value(uint32_t pixel) const {
    if (max == 0) return 0;
    const uint32_t value = (pixel & mask) >> shift;
    return max == 255 ? uint8_t(value) : ScaleToByte(value, max);
  }
};

struct BmpDecoder : PictureDecoder {
  void ReadRows(RowSink& sink) override;
  // Run-length data may leave a huge picture black but for a few rows: it
  // is then handed on at about the size it is shown, the rows the data
  // never reaches costing nothing.
  void ShrinkWhileDecoding(const DecodeHint& hint) override {
    if (compression != kRle8 && compression != kRle4) return;
    reduction = WholeReductionFor(full_size, hint);
    size = {ReducedSide(full_size.width_px, reduction), ReducedSide(full_size.height_px, reduction)};
  }
  void ReadRunLength(RowSink& sink);
  void ConvertRow(const uint8_t* stored, uint8_t* rgb) const;

  PictureStream* stream = nullptr;
  std::vector<uint8_t> data;  // the pixel data, from its offset to the file's end
  int bits = 0;
  uint32_t compression = kRgb;
  bool top_down = false;
  std::vector<uint8_t> colors;  // the colour table as RGB, 256 entries, black after its end
  Channel red, green, blue;
  size_t row_bytes = 0;  // stored, with the padding to four bytes
  int reduction = 1;     // run-length data handed on at 1/reduction of its size
};

void BmpDecoder::ConvertRow(const uint8_t* stored, uint8_t* rgb) const {
  const int width = size.width_px;
  switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8: {
      const int per_byte = 8 / bits;
      const uint32_t low = (1u << bits) - 1;
      for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % per_byte + 1);
        const uint32_t index = (uint32_t(stored[x / per_byte]) >> shift) & low;
        std::memcpy(rgb + 3 * size_t(x), &colors[3 * index], 3);
      }
      return;
    }
    case 24:
      for (int x = 0; x < width; ++x) {
        rgb[3 * x] = stored[3 * x + 2];
        rgb[3 * x + 1] = stored[3 * x + 1];
        rgb[3 * x + 2] = stored[3 * x];
      }
      return;
    default: {
      const size_t pixel_bytes = size_t(bits) / 8;
      for (int x = 0; x < width; ++x) {
        const uint8_t* at = stored + pixel_bytes * size_t(x);
        const uint32_t pixel = pixel_bytes == 2 ? Le16(at) : Le32(at);
        rgb[3 * x] = red.Value(pixel);
        rgb[3 * x + 1] = green.Value(pixel);
        rgb[3 * x + 2] = blue.Value(pixel);
      }
      return;
    }
  }
}

void BmpDecoder::ReadRows(RowSink& sink) {
  if (compression == kRle8 || compression == kRle4) {
    ReadRunLength(sink);
    return;
  }
  const size_t needed = row_bytes * size_t(size.height_px);
  if (data.size() < needed) {
    throw PictureError("truncated BMP: " + SizeText(size.width_px, size.height_px) + " needs " +
                       std::to_string(needed) + " bytes of pixels, the file has " + std::to_string(data.size()));
  }
  std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
  for (int y = 0; y < size.height_px; ++y) {
    const size_t stored_row = top_down ? size_t(y) : size_t(size.height_px - 1 - y);
    ConvertRow(data.data() + stored_row * row_bytes, rgb.data());
    sink.Row(rgb.data());
  }
}

// Run-length data: pairs of a count and a colour (RLE4: two colours taken
// in turn), or an escape: 0 0 ends a row, 0 1 the picture, 0 2 dx dy moves
// on, 0 n gives n colours as they are (padded to a whole 16-bit word).
// Pixels the data never reaches stay black.
//
// A few bytes may stand for a huge picture (a skip, or the picture's end,
// leaves everything after it black), so nothing the size of the picture is
// made: the data is first walked to find where each stored row's bytes
// begin (rows only ever move on, never back), then each row is decoded from
// there when its turn comes, top to bottom. What is held is the data and
// one place a row.
void BmpDecoder::ReadRunLength(RowSink& sink) {
  const size_t width = size_t(full_size.width_px), height = size_t(full_size.height_px);
  const bool four = compression == kRle4;
  const auto need = [&](size_t at, size_t count) {
    if (at + count > data.size()) throw PictureError("truncated BMP: the run-length data ends before the picture does");
  };
  const auto literal_bytes = [&](uint32_t count) {
    const size_t bytes = four ? (count + 1) / 2 : count;
    return bytes + bytes % 2;
  };

  // Where each stored row's bytes begin, and at which pixel: none for a row
  // the data passes over.
  struct RowStart {
    size_t at = SIZE_MAX;
    size_t x = 0;
  };
  std::vector<RowStart> starts(height);
  {
    size_t x = 0, y = 0, at = 0;
    starts[0] = {0, 0};
    bool ended = false;
    while (!ended && y < height) {
      need(at, 2);
      const uint32_t count = data[at], value = data[at + 1];
      at += 2;
      if (count > 0) {
        x += count;
        continue;
      }
      switch (value) {
        case 0:
          x = 0;
          if (++y < height) starts[y] = {at, 0};
          break;
        case 1:
          ended = true;
          break;
        case 2: {
          need(at, 2);
          const size_t dy = data[at + 1];
          x += data[at];
          at += 2;
          y += dy;
          if (dy > 0 && y < height) starts[y] = {at, x};
          break;
        }
        default:
          need(at, literal_bytes(value));
          at += literal_bytes(value);
          x += value;
          break;
      }
    }
  }

  // Reduced, only the part of a row its data drew is added.
  std::optional<BlockMeans> means;
  if (reduction > 1) means.emplace(full_size, reduction, sink);
  std::vector<uint8_t> rgb(RgbPixelBytes(full_size.width_px, 1), 0);
  for (size_t row = 0; row < height; ++row) {
    const RowStart start = starts[top_down ? row : height - 1 - row];
    if (means && start.at == SIZE_MAX) continue;
    size_t x = start.x, at = start.at, drawn_from = width, drawn_to = 0;
    const auto put = [&](uint32_t index) {
      if (x < width) {
        std::memcpy(&rgb[3 * x], &colors[3 * index], 3);
        drawn_from = std::min(drawn_from, x);
        drawn_to = std::max(drawn_to, x + 1);
      }
      ++x;
    };
    for (bool in_row = at != SIZE_MAX; in_row;) {
      need(at, 2);
      const uint32_t count = data[at], value = data[at + 1];
      at += 2;
      if (count > 0) {
        for (uint32_t i = 0; i < count && x < width; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
        continue;
      }
      if (value == 0 || value == 1) break;
      if (value == 2) {
        need(at, 2);
        x += data[at];
        in_row = data[at + 1] == 0;
        at += 2;
        continue;
      }
      need(at, literal_bytes(value));
      for (uint32_t i = 0; i < value && x < width; ++i)
        put(four ? (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 15) : data[at + i]);
      at += literal_bytes(value);
    }
    if (!means) {
      sink.Row(rgb.data());
    } else if (drawn_to > drawn_from) {
      means->Add(int(row), int(drawn_from), int(drawn_to), &rgb[3 * drawn_from]);
    }
    // Black again where it was drawn, for the next row.
    if (drawn_to > drawn_from) std::memset(&rgb[3 * drawn_from], 0, 3 * (drawn_to - drawn_from));
  }
  if (means) means->Finish();
}

}  // namespace

std::unique_ptr<PictureDecoder> OpenBmp(PictureStream& stream) {
  auto decoder = std::make_unique<BmpDecoder>();
  decoder->stream = &stream;
  uint8_t file_header[14 + 124] = {};
  if (ReadUpTo(stream, file_header, 18) < 18) Refuse("the file ends inside its header (truncated)");
  const uint32_t data_offset = Le32(file_header + 10);
  const uint32_t header_bytes = Le32(file_header + 14);
  if (header_bytes < 12 || header_bytes > 124) Refuse("a header of " + std::to_string(header_bytes) + " bytes");
  uint8_t* info = file_header + 14;
  if (ReadUpTo(stream, info + 4, header_bytes - 4) < header_bytes - 4)
    Refuse("the file ends inside its header (truncated)");

  long long width = 0, height = 0;
  uint32_t planes = 1, color_count = 0;
  if (header_bytes == 12) {
    width = Le16(info + 4);
    height = Le16(info + 6);
    planes = Le16(info + 8);
    decoder->bits = int(Le16(info + 10));
  } else {
    width = int32_t(Le32(info + 4));
    height = int32_t(Le32(info + 8));
    planes = Le16(info + 12);
    decoder->bits = int(Le16(info + 14));
    decoder->compression = Le32(info + 16);
    color_count = Le32(info + 32);
  }
  if (height < 0) {
    decoder->top_down = true;
    height = -height;
  }
  const int bits = decoder->bits;
  const uint32_t compression = decoder->compression;
  if (compression == kJpegInside || compression == kPngInside)
    Refuse(std::string("it holds a ") + (compression == kJpegInside ? "JPEG" : "PNG") + " inside, which is not read");
  if (planes != 1) Refuse(std::to_string(planes) + " planes");
  if (width <= 0 || height <= 0) Refuse("a size of " + SizeText(width, height));
  CheckSideLimits(width, height, "the picture");
  const bool indexed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  if (!indexed && bits != 16 && bits != 24 && bits != 32) Refuse(std::to_string(bits) + " bits a pixel");
  const bool bit_fields = compression == kBitFields || compression == kAlphaBitFields;
  if ((compression == kRle8 && bits != 8) || (compression == kRle4 && bits != 4) ||
      (bit_fields && bits != 16 && bits != 32) || compression > kAlphaBitFields)
    Refuse("compression " + std::to_string(compression) + " with " + std::to_string(bits) + " bits a pixel");
  if ((compression == kRle8 || compression == kRle4) && decoder->top_down) Refuse("run-length data stored top down");
  decoder->size = decoder->full_size = {int(width), int(height)};

  // Bit masks: in the header from its version 2 on, else right after it.
  uint32_t masks[3] = {0, 0, 0};
  if (bits == 16) masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
  if (bits == 32) masks[0] = 0xff0000, masks[1] = 0x00ff00, masks[2] = 0x0000ff;
  size_t taken = 14 + header_bytes;
  if (bit_fields) {
    if (header_bytes >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = Le32(info + 40 + 4 * i);
    } else {
      uint8_t mask_bytes[16];
      const size_t count = compression == kAlphaBitFields ? 16 : 12;
      if (ReadUpTo(stream, mask_bytes, count) < count) Refuse("the file ends inside its bit masks (truncated)");
      taken += count;
      for (int i = 0; i < 3; ++i) masks[i] = Le32(mask_bytes + 4 * i);
    }
  }
  decoder->red = Channel::Of(masks[0]);
  decoder->green = Channel::Of(masks[1]);
  decoder->blue = Channel::Of(masks[2]);

  // The colour table: blue, green, red (and a spare byte after version 1).
  decoder->colors.assign(3 * 256, 0);
  if (indexed) {
    const uint32_t most = 1u << bits;
    const uint32_t entries = color_count == 0 || color_count > most ? most : color_count;
    const size_t entry_bytes = header_bytes == 12 ? 3 : 4;
    std::vector<uint8_t> table(entries * entry_bytes);
    // A table cut short by the pixel data's offset keeps the entries that fit.
    const size_t room = data_offset > taken ? data_offset - taken : table.size();
    const size_t wanted = std::min(table.size(), room - room % entry_bytes);
    if (ReadUpTo(stream, table.data(), wanted) < wanted) Refuse("the file ends inside its colour table (truncated)");
    taken += wanted;
    for (size_t i = 0; i < wanted / entry_bytes; ++i) {
      decoder->colors[3 * i] = table[entry_bytes * i + 2];
      decoder->colors[3 * i + 1] = table[entry_bytes * i + 1];
      decoder->colors[3 * i + 2] = table[entry_bytes * i];
    }
    decoder->color_numbers = ColorNumbersOf(decoder->colors.data(), wanted / entry_bytes);
  }
  if (data_offset < taken) Refuse("the pixels begin at byte " + std::to_string(data_offset) + ", inside the header");
  // Passed over a piece at a time: the offset is the file's own word, and
  // may lie gigabytes beyond its end.
  for (uint64_t gap = data_offset - taken; gap > 0;) {
    std::array<uint8_t, 4096> passed;
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(gap, passed.size()));
    if (ReadUpTo(stream, passed.data(), piece) < piece) Refuse("the file ends before its pixels (truncated)");
    gap -= piece;
  }
  decoder->row_bytes = (size_t(width) * size_t(bits) + 31) / 32 * 4;
  // A file's size is known at once: a short one is refused before any row.
  if (stream.known_size && !(compression == kRle8 || compression == kRle4)) {
    const uint64_t available = *stream.known_size - stream.taken;
    const uint64_t needed = uint64_t(decoder->row_bytes) * uint64_t(height);
    if (available < needed)
      throw PictureError("truncated BMP: " + SizeText(width, height) + " needs " + std::to_string(needed) +
                         " bytes of pixels, the file has " + std::to_string(available));
  }
  decoder->data = ReadToEnd(stream);
  return decoder;
}

}  // namespace retroview
