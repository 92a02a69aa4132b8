// Decompression bombs: a few bytes that claim a picture of gigabytes. Every
// road that reads a picture (the command line's batch, rgbconv, the
// thumbnailer under any name) either streams it in memory proportional to
// its data or refuses it with one line naming it, within an address-space
// limit far below what the claim would take; the thumbnailer, which a file
// manager runs on anything, keeps to bounds of its own without one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/decode.h"
#include "picture/input_stream.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "support/sanitizers.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::RunOptions;
using retroview::testing::RunProgram;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

std::string Le16(uint32_t v) { return {char(v & 255), char(v >> 8 & 255)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

// The side of the BMP and WebP bombs: the largest there is, but for the
// sanitizers' build, which has no limit to keep within and takes a minute to
// go through a picture of that size; there the same roads are gone along
// with a smaller claim.
constexpr uint32_t kBombSide = retroview::testing::kUnderAddressSanitizer ? 4096 : 32767;

// A run-length BMP of 32767x32767 (RLE8, or RLE4) whose data is only "end of
// bitmap": a black picture of 1,073,676,289 pixels in 1,080 bytes or fewer.
std::string RunLengthBmpBomb(int bits) {
  const uint32_t colors = 1u << bits, offset = 14 + 40 + 4 * colors;
  const std::string data("\x00\x01", 2);
  std::string file = "BM" + Le32(offset + uint32_t(data.size())) + Le32(0) + Le32(offset);
  file += Le32(40) + Le32(kBombSide) + Le32(kBombSide) + Le16(1) + Le16(uint32_t(bits)) + Le32(bits == 8 ? 1 : 2) +
          Le32(uint32_t(data.size())) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  for (uint32_t i = 0; i < colors; ++i) file += Le32(0);
  return file + data;
}

// An interlaced GIF frame of 32767x32767 whose data stops after two bytes.
std::string InterlacedGifBomb() {
  std::string file = "GIF89a" + Le16(32767) + Le16(32767) + std::string("\x80\x00\x00", 3);
  file += std::string("\x00\x00\x00\xff\xff\xff", 6);
  file += "\x2c" + Le16(0) + Le16(0) + Le16(32767) + Le16(32767) + "\x40";
  return file + std::string("\x02\x02\x44\x01", 4);
}

// An animated GIF of 1x1 frames on a logical screen of `side` both ways,
// each at (at, at) for one of `places`.
std::string GifOfDots(uint32_t side, const std::vector<uint32_t>& places) {
  std::string file = "GIF89a" + Le16(side) + Le16(side) + std::string("\x80\x00\x00", 3);
  file += std::string("\x00\x00\x00\xff\xff\xff", 6);
  for (const uint32_t at : places) {
    file += std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
    file += '\x2c';
    file += Le16(at) + Le16(at) + Le16(1) + Le16(1);
    file += std::string("\x00\x02\x02\x44\x01\x00", 6);
  }
  return file + "\x3b";
}

// Two 1x1 frames far apart on the largest logical screen, at its top left
// and 32000 pixels across and down: their union, the picture, is a billion
// pixels, nearly all of them black between the two.
std::string FarApartGifBomb() { return GifOfDots(kBombSide, {0, kBombSide * 32000 / 32767}); }

// An animated WebP: a canvas of 16383x16383 (the largest there is), two
// lossless frames of one pixel (0x80, 0x40, 0x20) at its top left corner.
std::string AnimatedWebpBomb() {
  const std::string frame_bytes =
      "414e4d462a000000000000000000000000000000640000005650384c110000002f000000000750a00216a4ff8188e87f0000";
  const std::string hex = "524946468800000057454250565038580a00000002000000fe3f00fe3f00414e494d06000000ffffffff0000" +
                          frame_bytes + frame_bytes;
  std::string file;
  for (size_t i = 0; i < hex.size(); i += 2) file += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  // The canvas's sides, less one, 24 bits each.
  const uint32_t side = std::min<uint32_t>(kBombSide, 16383) - 1;
  for (const size_t at : {size_t(24), size_t(27)})
    for (size_t i = 0; i < 3; ++i) file[at + i] = char(side >> (8 * i) & 255);
  return file;
}

// A still lossless WebP of 16383x16383 (the largest there is) in 34 bytes:
// no transform, and a code of one symbol for each of green, red, blue,
// alpha and distance, so that every pixel takes no bits at all. libwebp
// holds such a picture's pixels whole, four bytes each, whatever size it is
// decoded at: 1 GB, which it cannot have within the limit.
std::string StillLosslessWebpBomb() {
  std::string bits;  // first bit first
  const auto put = [&](uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bits += char(value >> i & 1);
  };
  const uint32_t side = std::min<uint32_t>(kBombSide, 16383);
  put(0x2f, 8), put(side - 1, 14), put(side - 1, 14), put(0, 1), put(0, 3);
  put(0, 1), put(0, 1), put(0, 1);  // no transform, no colour cache, one group of codes
  for (const uint32_t symbol : {200u, 0u, 0u, 255u, 0u}) put(1, 1), put(0, 1), put(1, 1), put(symbol, 8);
  std::string stream;
  for (size_t at = 0; at < bits.size(); at += 8) {
    uint8_t byte = 0;
    for (size_t i = 0; i < 8 && at + i < bits.size(); ++i) byte = uint8_t(byte | bits[at + i] << i);
    stream += char(byte);
  }
  if (stream.size() % 2 != 0) stream += '\0';
  const std::string chunk = "VP8L" + Le32(uint32_t(stream.size())) + stream;
  return "RIFF" + Le32(uint32_t(4 + chunk.size())) + "WEBP" + chunk;
}

struct Bomb {
  const char* name;
  std::string (*bytes)();
  const char* file;  // its name on disk
  bool shown;        // a picture, shown (black, or nearly); else refused as damaged
  const char* refusal;
};

const Bomb kBombs[] = {
    {"Rle8Bmp", [] { return RunLengthBmpBomb(8); }, "rle8.bmp", true, ""},
    {"Rle4Bmp", [] { return RunLengthBmpBomb(4); }, "rle4.bmp", true, ""},
    {"InterlacedGif", InterlacedGifBomb, "cut.gif", false, "not a readable GIF: "},
    {"FarApartGif", FarApartGifBomb, "far.gif", true, ""},
    {"AnimatedWebp", AnimatedWebpBomb, "canvas.webp", true, ""},
    // Refused at once, for want of memory, at the size stored; under the
    // sanitizers, with no limit and a smaller claim, shown.
    {"StillLosslessWebp", StillLosslessWebpBomb, "still.webp", retroview::testing::kUnderAddressSanitizer,
     "not enough memory to decode a 16383x16383 WebP\n"},
};

enum class Road { command_line, rgbconv, thumbnailer };

struct Case {
  Bomb bomb;
  Road road;
};

std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  const char* road = info.param.road == Road::command_line ? "CommandLine"
                     : info.param.road == Road::rgbconv    ? "Rgbconv"
                                                           : "Thumbnailer";
  return std::string(info.param.bomb.name) + "Through" + road;
}

class Bombs : public ::testing::TestWithParam<Case> {};

// About 600 MB of address space: the programs' own needs and a few screens,
// a fraction of any of the claims; and 20 s of processor time, many times
// what a picture of the screen's size takes, so that what the claim would
// take in time is bounded too. The thumbnailer is given neither: it must
// bound itself, and its input is named as an RGB file, as a file manager
// hands on whatever it finds.
TEST_P(Bombs, StreamOrRefuseWithinTheLimit) {
  const Case& c = GetParam();
  const std::string dir = ScratchDir();
  const std::string input = c.road == Road::thumbnailer ? "holiday.rgb" : c.bomb.file;
  WriteFile(dir + "/" + input, c.bomb.bytes());
  const std::string limit =
      std::string(retroview::testing::kUnderAddressSanitizer ? "" : "ulimit -v 600000 && ") + "ulimit -t 20 && ";
  std::string binary, command, output, program;
  switch (c.road) {
    case Road::command_line:
      binary = RETROVIEW_BINARY, program = "retroview", output = "out/screen.png";
      command = limit + "mkdir out && exec \"$0\" -o out/screen.png -m 7 " + input;
      break;
    case Road::rgbconv:
      binary = RGBCONV_BINARY, program = "rgbconv", output = "screen.rgb";
      command = limit + "exec \"$0\" --fit vga256 " + input + " screen.rgb";
      break;
    case Road::thumbnailer:
      binary = THUMBNAIL_BINARY, program = "retroview-thumbnail", output = "thumb.png";
      command = "exec \"$0\" -s 256 " + input + " thumb.png";
      break;
  }
  RunOptions options;
  options.working_dir = dir;
  const RunResult run = RunProgram("/bin/sh", {"-c", command, binary}, options);
  // What the claim would take is gigabytes; what is held is a few screens.
  if (!retroview::testing::kUnderAddressSanitizer) {
    EXPECT_LT(run.peak_rss_kib, 200 * 1024);
  }
  struct stat info {};
  const bool written = stat((dir + "/" + output).c_str(), &info) == 0;
  if (c.bomb.shown) {
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(written);
    if (c.road == Road::rgbconv && c.bomb.bytes != AnimatedWebpBomb && c.bomb.bytes != StillLosslessWebpBomb) {
      // Black: the picture fitted to the screen.
      const std::string screen = ReadFile(dir + "/screen.rgb");
      ASSERT_GT(screen.size(), 4u);
      EXPECT_EQ(screen.find_first_not_of('\0', 4), std::string::npos);
    }
  } else {
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_FALSE(written);
    EXPECT_EQ(run.err.rfind(program + ": " + input + ": " + c.bomb.refusal, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Bomb& bomb : kBombs)
    for (const Road road : {Road::command_line, Road::rgbconv, Road::thumbnailer}) cases.push_back({bomb, road});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, Bombs, ::testing::ValuesIn(AllCases()), NameOf);

// Forty such frames 800 pixels apart along the screen's diagonal, written
// as an animated GIF: every frame is composed and fitted at about the size
// it is shown, so that the run keeps well within 20 s of processor time,
// where handing on each frame's union whole (a billion pixels) took most of
// a second a frame. Every frame is there, and nothing is said.
TEST(Bombs, AnAnimationOfFramesFarApartIsWrittenWithinItsTime) {
  const std::string dir = ScratchDir();
  std::vector<uint32_t> places;
  for (uint32_t frame = 0; frame < 40; ++frame) places.push_back(800 * frame);
  WriteFile(dir + "/far.gif", GifOfDots(32767, places));
  RunOptions options;
  options.working_dir = dir;
  const std::string limit = retroview::testing::kUnderAddressSanitizer ? "" : "ulimit -v 600000 && ";
  const RunResult run = RunProgram(
      "/bin/sh", {"-c", limit + "ulimit -t 20 && exec \"$0\" -o out.gif -m 7 --format gif far.gif", RETROVIEW_BINARY},
      options);
  EXPECT_EQ(run.term_signal, 0) << "past its processor time";
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  retroview::PictureStream written;
  retroview::OpenPictureStream(dir + "/out.gif", -1, written);
  EXPECT_EQ(retroview::CountGifFrames(written), 40);
}

}  // namespace
}  // namespace rgbconv_testing
