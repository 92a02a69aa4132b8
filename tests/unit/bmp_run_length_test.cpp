// Run-length BMP data that leaves a huge picture black but for a few rows:
// asked for at about 1000x1000, it is handed on at a whole reduction of its
// size, each pixel the mean of its block, the rows the data never reaches
// costing nothing (handing on the 32000 rows of 96 KB the file claims took
// most of a second for a kilobyte of data).
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/decode.h"
#include "picture/input_stream.h"
#include "picture/rows.h"

namespace retroview {
namespace {

std::string Le16(uint32_t v) { return {char(v & 255), char(v >> 8 & 255)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

// An RLE8 BMP of `side` x `side`, colour 1 red, with the data given.
std::string RunLengthBmp(uint32_t side, const std::string& data) {
  const uint32_t offset = 14 + 40 + 8;
  std::string file = "BM" + Le32(offset + uint32_t(data.size())) + Le32(0) + Le32(offset);
  file += Le32(40) + Le32(side) + Le32(side) + Le16(1) + Le16(8) + Le32(1) + Le32(uint32_t(data.size())) + Le32(2835) +
          Le32(2835) + Le32(2) + Le32(0);
  return file + Le32(0) + Le32(0xff0000) + data;
}

TEST(BmpRunLength, AHugePictureIsHandedOnAtTheSizeItIsShown) {
  // 64 reds at the left of the bottom row; then 32 rows up, on across to
  // x = 31960 (a move takes at most 255 at a time), 8 more; then the
  // picture's end.
  std::string data = std::string("\x40\x01", 2) + std::string("\x00\x02\x00\x20", 4);
  const int across = 31960 - 64;
  for (int move = 0; move < across / 255; ++move) data += std::string("\x00\x02\xff\x00", 4);
  data += std::string("\x00\x02", 2) + char(across % 255) + '\0';
  data += std::string("\x08\x01\x00\x01", 4);
  const std::string bytes = RunLengthBmp(32000, data);
  PictureStream stream;
  OpenPictureStream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), stream);
  const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream);
  decoder->ShrinkWhileDecoding({{1000, 1000}});
  ASSERT_EQ(decoder->size, (PictureSize{1000, 1000})) << "not reduced";
  struct Kept : RowSink {
    std::vector<uint8_t> rgb;
    void Row(const uint8_t* row) override { rgb.insert(rgb.end(), row, row + 3 * 1000); }
  } kept;
  decoder->ReadRows(kept);
  ASSERT_EQ(kept.rgb.size(), size_t(3 * 1000 * 1000));
  // A block is 32x32 = 1024 pixels. The bottom row's two first blocks hold
  // 32 reds each: (32 x 255 + 512) / 1024 = 8. 32 rows up is the bottom of
  // the block row above (998); x 31960 to 31967 lies in block 998 (31936 to
  // 31967): 8 reds, (8 x 255 + 512) / 1024 = 2.
  std::vector<uint8_t> expected(kept.rgb.size(), 0);
  expected[3 * (999 * 1000 + 0)] = 8;
  expected[3 * (999 * 1000 + 1)] = 8;
  expected[3 * (998 * 1000 + 998)] = 2;
  EXPECT_TRUE(kept.rgb == expected);
  for (size_t at = 0; at < kept.rgb.size(); ++at)
    if (kept.rgb[at] != expected[at]) {
      ADD_FAILURE() << "first difference at pixel " << at / 3 % 1000 << "," << at / 3000 << ": " << int(kept.rgb[at])
                    << " for " << int(expected[at]);
      break;
    }
}

}  // namespace
}  // namespace retroview
