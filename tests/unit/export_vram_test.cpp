// The video memory files: a small BSAVE reader and each adapter's memory
// layout, written out from the adapters' documentation, turn the files back
// into the screen.
#include "capture/export_vram.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "support/painted_screen.h"

namespace retroview {
namespace {

// The file's parts after its 0xFD marker. The length field has no member here because ReadBsave
// requires it to equal the size of bytes.
struct Bsave {
  uint16_t segment = 0, offset = 0;
  std::vector<uint8_t> bytes;
};

Bsave ReadBsave(const std::vector<uint8_t>& file) {
  // The size is tested first, so the marker and the three little-endian words, bytes 0 to 6, can
  // be read without further checks.
  if (file.size() < 7 || file[0] != 0xFD) throw std::runtime_error("not a BSAVE file");
  Bsave image;
  image.segment = static_cast<uint16_t>(file[1] | file[2] << 8);
  image.offset = static_cast<uint16_t>(file[3] | file[4] << 8);
  const size_t length = static_cast<size_t>(file[5] | file[6] << 8);
  // The match is exact in both directions: a cut file and one with a byte after the data are both
  // refused. Three bytes of data make a file of ten.
  if (file.size() != 7 + length) throw std::runtime_error("the length field is not the file's");
  image.bytes.assign(file.begin() + 7, file.end());
  return image;
}

// Where the byte holding pixel x of row y lies in a one-bit-a-pixel memory.
using ByteOfPixel = std::function<size_t(int x, int y)>;

// Pixels from one bit of the byte each lies in, high bit leftmost; every byte
// that holds no pixel must be 0.
void ExpectPixelBits(const std::vector<uint8_t>& memory, int width, int height, const ByteOfPixel& byte_of,
                     const std::function<int(int x, int y)>& expected_bit) {
  // Marks each byte that some pixel maps to, so that the second pass can tell the gaps from the
  // picture.
  std::vector<bool> holds_pixels(memory.size(), false);
  // Counts the wrong pixels so that only the first five are reported. The loop still runs on,
  // because the marks must be complete before the gaps are checked.
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = byte_of(x, y);
      // Guards both indexings below against a layout that points past the end of the memory.
      ASSERT_LT(at, memory.size());
      holds_pixels[at] = true;
      // The shift is done before the mask. Pixel 0 is read from bit 7, and pixel 10 from bit 5 of
      // its byte, since 10 % 8 is 2.
      const int bit = memory[at] >> (7 - x % 8) & 1;
      if (bit != expected_bit(x, y) && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  // Gaps exist where a bank is larger than its rows: Hercules puts 87 rows of 90 bytes, 7830 in
  // all, in each bank of 8192, which leaves 362 bytes that must be 0.
  for (size_t i = 0; i < memory.size(); ++i) {
    if (!holds_pixels[i]) {
      ASSERT_EQ(memory[i], 0) << "byte " << i << " between the banks";
    }
  }
}

// The mask keeps the low bits of the pattern's colour, so num_colors must be a power of two: 16
// keeps four bits.
int Expected(int x, int y, int num_colors) { return testing::PatternColor(x, y) & (num_colors - 1); }

// Keeps the order of the files, so comparing the result fixes both their number and the positions
// by which the tests then index them.
std::vector<std::string> Suffixes(const std::vector<ExportFile>& files) {
  std::vector<std::string> suffixes;
  for (const ExportFile& file : files) suffixes.push_back(file.suffix);
  return suffixes;
}

TEST(ExportVram, BsaveHeader) {
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(BsaveImage(0xB800, 0x1234, bytes), (std::vector<uint8_t>{0xFD, 0x00, 0xB8, 0x34, 0x12, 3, 0, 1, 2, 3}));
  // 0x10000 bytes are one more than the sixteen-bit length field can state; the length would wrap
  // to 0, so the call must throw.
  EXPECT_THROW(BsaveImage(0xA000, 0, std::vector<uint8_t>(0x10000)), std::invalid_argument);
}

TEST(ExportVram, TwoColorBanks) {
  struct Case {
    VideoMode mode;
    uint16_t segment;
    // Whole banks of 0x2000 bytes, gaps included: four make 32768 and two make 16384.
    size_t length;
    int banks, row_bytes;
  };
  for (const Case& c :
       {Case{VideoMode::hercules_720x348, 0xB000, 32768, 4, 90}, Case{VideoMode::cga_640x200, 0xB800, 16384, 2, 80}}) {
    const VideoAdapter adapter = testing::PaintedScreen(c.mode);
    const std::vector<ExportFile> files = VramFiles(adapter);
    ASSERT_EQ(Suffixes(files), (std::vector<std::string>{".vram.bsv"}));
    const Bsave image = ReadBsave(files[0].bytes);
    EXPECT_EQ(image.segment, c.segment);
    EXPECT_EQ(image.offset, 0);
    ASSERT_EQ(image.bytes.size(), c.length);
    // Neighbouring rows lie in different banks. On Hercules pixel 10 of row 5 is in bank 1, row 1
    // of that bank, byte 1: 8192 + 90 + 1 = 8283. On CGA the same pixel is in row 2 of bank 1, at
    // 8192 + 160 + 1 = 8353.
    ExpectPixelBits(
        image.bytes, adapter.width_px, adapter.height_px,
        [&c](int x, int y) { return size_t(0x2000 * (y % c.banks) + c.row_bytes * (y / c.banks) + x / 8); },
        [](int x, int y) { return Expected(x, y, 2); });
  }
}

TEST(ExportVram, SixteenColorPlanesAndPaletteRegisters) {
  for (const VideoMode mode : {VideoMode::ega_640x350, VideoMode::vga_640x480}) {
    SCOPED_TRACE(FindScreenOfMode(mode)->name);
    const VideoAdapter adapter = testing::PaintedScreen(mode);
    const std::vector<ExportFile> files = VramFiles(adapter);
    // Must hold before the loop, which takes the planes as files 0 to 3 and the registers as file
    // 4.
    ASSERT_EQ(Suffixes(files),
              (std::vector<std::string>{".plane0.bsv", ".plane1.bsv", ".plane2.bsv", ".plane3.bsv", ".palette"}));
    for (int plane = 0; plane < 4; ++plane) {
      SCOPED_TRACE(plane);
      const Bsave image = ReadBsave(files[plane].bytes);
      EXPECT_EQ(image.segment, 0xA000);
      EXPECT_EQ(image.offset, 0);
      ASSERT_EQ(image.bytes.size(), size_t(80 * adapter.height_px));  // 28000 or 38400
      // Plane p carries bit p of each pixel's colour, so colour 10, binary 1010, is set in planes
      // 1 and 3 and clear in 0 and 2. Rows follow each other without banks, so no byte is left
      // over.
      ExpectPixelBits(
          image.bytes, adapter.width_px, adapter.height_px, [](int x, int y) { return size_t(80 * y + x / 8); },
          [plane](int x, int y) { return Expected(x, y, 16) >> plane & 1; });
    }
    std::vector<uint8_t> registers;
    // The expected registers fall from 63 to 48, so a file holding the plain numbers 0 to 15, or
    // the right values in reverse order, would not match.
    for (int n = 0; n < 16; ++n) registers.push_back(static_cast<uint8_t>(63 - n));
    EXPECT_EQ(files[4].bytes, registers);
  }
}

TEST(ExportVram, Mode13hBytesAndDac) {
  const VideoAdapter adapter = testing::PaintedScreen(VideoMode::mcga_320x200);
  const std::vector<ExportFile> files = VramFiles(adapter);
  ASSERT_EQ(Suffixes(files), (std::vector<std::string>{".vram.bsv", ".dac"}));
  const Bsave image = ReadBsave(files[0].bytes);
  EXPECT_EQ(image.segment, 0xA000);
  EXPECT_EQ(image.offset, 0);
  ASSERT_EQ(image.bytes.size(), 64000u);
  // One byte holds one whole pixel here, so the offset is simply 320y + x, and the comparison
  // stops at the first wrong byte.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(image.bytes[size_t(320 * y + x)], Expected(x, y, 256)) << x << "," << y;
  std::vector<uint8_t> dac;
  // Three bytes per colour, each kept within 0 to 63. Colour 100 gives 36, 38 and 60, from 100 %
  // 64, 63 - 25 and 700 % 64.
  for (int n = 0; n < 256; ++n)
    dac.insert(dac.end(),
               {static_cast<uint8_t>(n % 64), static_cast<uint8_t>(63 - n / 4), static_cast<uint8_t>(n * 7 % 64)});
  EXPECT_EQ(files[1].bytes, dac);
}

// Without a graphics mode there is no layout to choose, so the call must throw and not return an
// empty list.
TEST(ExportVram, NoScreenInTextMode) { EXPECT_THROW(VramFiles(VideoAdapter{}), std::invalid_argument); }

}  // namespace
}  // namespace retroview
