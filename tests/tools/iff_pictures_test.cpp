// IFF pictures as the period's paint programs wrote them, made by hand for
// each layout: planar ILBM uncompressed and in ByteRun1, with a mask plane,
// of 24 planes, and chunky PBM; their colour map, their stored aspect, and
// the files that cannot be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/rgb_fixture.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

std::string Be16(uint32_t v) { return {char(v >> 8), char(v & 0xff)}; }
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xffff); }

// A chunk: its name, its length, its bytes and a pad byte to an even length.
std::string Chunk(const std::string& name, const std::string& bytes) {
  return name + Be32(uint32_t(bytes.size())) + bytes + (bytes.size() % 2 != 0 ? std::string(1, '\0') : "");
}

struct Header {
  int width, height, planes;
  int masking = 0, compression = 0;
  int x_aspect = 1, y_aspect = 1;
};

std::string Bmhd(const Header& h) {
  return Chunk("BMHD", Be16(uint32_t(h.width)) + Be16(uint32_t(h.height)) + Be16(0) + Be16(0) + char(h.planes) +
                           char(h.masking) + char(h.compression) + '\0' + Be16(0) + char(h.x_aspect) +
                           char(h.y_aspect) + Be16(uint32_t(h.width)) + Be16(uint32_t(h.height)));
}

std::string Form(const std::string& type, const std::string& chunks) {
  return "FORM" + Be32(uint32_t(4 + chunks.size())) + type + chunks;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes += char(v);
  return bytes;
}

const std::string kColorMap =
    Chunk("CMAP", Bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90, 255, 255, 255}));
const std::vector<uint8_t> kColors = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};

// The colours of these colour numbers in kColorMap, as RGB bytes.
std::vector<uint8_t> ColorsOf(std::initializer_list<int> numbers) {
  std::vector<uint8_t> rgb;
  for (const int n : numbers) rgb.insert(rgb.end(), kColors.begin() + 3 * n, kColors.begin() + 3 * n + 3);
  return rgb;
}

// rgbconv's reading of the file at its own size.
RgbPicture Decoded(const std::string& dir, const std::string& file) {
  const auto run = RunRgbconv(dir, {file, "decoded.rgb"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return ParseRgbFile(ReadFile(dir + "/decoded.rgb"));
}

// Each layout the paint programs wrote, worked out bit by bit. The picture
// is 3x2 of colour numbers 0 1 2 / 3 2 1 (planar: bit n of each in plane n,
// each plane's line a 16-bit word, leftmost pixel the high bit), or 5 6 4 /
// 4 6 5 chunky.
TEST(IffPictures, EachLayoutReadsAsItsColourNumbers) {
  // Plane 0 of row 0 holds 0 1 0, plane 1 0 0 1; of row 1 1 0 1 and 1 1 0.
  const std::string planar_rows = Bytes({0x40, 0, 0x20, 0, 0xA0, 0, 0xC0, 0});
  const std::vector<uint8_t> planar = ColorsOf({0, 1, 2, 3, 2, 1});
  const std::vector<uint8_t> chunky = ColorsOf({5, 6, 4, 4, 6, 5});
  // Two planes of 24 bits a pixel, red, green, blue, lowest bit first: 12 34
  // 56 and FF 00 81.
  std::string deep_rows;
  const uint8_t deep[2][3] = {{0x12, 0x34, 0x56}, {0xFF, 0x00, 0x81}};
  for (int c = 0; c < 3; ++c)
    for (int bit = 0; bit < 8; ++bit)
      deep_rows += Bytes({((deep[0][c] >> bit) & 1) << 7 | ((deep[1][c] >> bit) & 1) << 6, 0});
  const struct {
    const char* what;
    std::string file;
    int width;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"planar, uncompressed", Form("ILBM", Bmhd({3, 2, 2}) + kColorMap + Chunk("BODY", planar_rows)), 3, planar},
      // Row 0: a literal of three (40 00 20), a run of three zeros (the
      // plane's pad and the mask's line); row 1: literals of two and one, a
      // no-op, the run of three.
      {"planar, ByteRun1, with a mask",
       Form("ILBM", Bmhd({3, 2, 2, 1, 1}) + kColorMap +
                        Chunk("BODY", Bytes({0x02, 0x40, 0, 0x20, 0xFE, 0, 0x01, 0xA0, 0, 0x00, 0xC0, 0x80, 0xFE, 0}))),
       3, planar},
      // A run that goes on from one row into the next, as period writers
      // let it: 0 1 2 / 2 2 2, whose rows are 40 00 20 00 and 00 00 E0 00,
      // the three zeros between them one run.
      {"planar, ByteRun1, a run across rows",
       Form("ILBM",
            Bmhd({3, 2, 2, 0, 1}) + kColorMap + Chunk("BODY", Bytes({0x02, 0x40, 0, 0x20, 0xFE, 0, 0x01, 0xE0, 0}))),
       3, ColorsOf({0, 1, 2, 2, 2, 2})},
      {"chunky, uncompressed",
       Form("PBM ", Bmhd({3, 2, 8}) + kColorMap + Chunk("BODY", Bytes({5, 6, 4, 0, 4, 6, 5, 0}))), 3, chunky},
      {"chunky, ByteRun1",
       Form("PBM ", Bmhd({3, 2, 8, 0, 1}) + kColorMap + Chunk("BODY", Bytes({0x03, 5, 6, 4, 0, 0x03, 4, 6, 5, 9}))), 3,
       chunky},
      {"24 planes", Form("ILBM", Bmhd({2, 1, 24}) + Chunk("BODY", deep_rows)), 2, {0x12, 0x34, 0x56, 0xFF, 0x00, 0x81}},
      // Chunks the reader does not know come before the BODY and are passed over.
      {"other chunks",
       Form("ILBM", Bmhd({3, 2, 2}) + Chunk("ANNO", "by hand") + kColorMap + Chunk("BODY", planar_rows)), 3, planar},
  };
  const std::string dir = ScratchDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir + "/paint.lbm", c.file);
    const RgbPicture picture = Decoded(dir, "paint.lbm");
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, int(c.expected.size()) / 3 / c.width);
    EXPECT_EQ(picture.rgb, c.expected);
  }
}

// A picture of a screen's shape in its stored aspect fills that shape: a
// 640x400 of pixels 5 wide and 6 tall is 4:3, so it fills the VGA's 640x480;
// the same picture with square pixels is 16:10.
TEST(IffPictures, TheStoredAspectGivesTheShape) {
  const std::string dir = ScratchDir();
  std::string body;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) body += char((x * 7 + y * 3) % 6);
  for (const int y_aspect : {6, 5}) {
    SCOPED_TRACE(y_aspect);
    WriteFile(dir + "/wide.lbm",
              Form("PBM ", Bmhd({640, 400, 8, 0, 0, 5, y_aspect}) + kColorMap + Chunk("BODY", body)));
    const auto run = RunRgbconv(dir, {"--fit", "vga", "wide.lbm", "fit.rgb"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ParseRgbFile(ReadFile(dir + "/fit.rgb")).height, y_aspect == 6 ? 480 : 400);
  }
}

TEST(IffPictures, FilesThatCannotBeReadAreSaidAsSuch) {
  const std::string planar_rows = Bytes({0x40, 0, 0x20, 0, 0xA0, 0, 0xC0, 0});
  const struct {
    std::string file;
    std::string why;
  } cases[] = {
      {Form("ILBM", Bmhd({3, 2, 2}) + kColorMap + Chunk("BODY", planar_rows.substr(0, 6))),
       "not a readable IFF picture: its BODY ends before the picture does (truncated)"},
      {Form("ILBM", kColorMap + Chunk("BODY", planar_rows)),
       "not a readable IFF picture: it has no BMHD before its BODY"},
      {Form("ILBM", Bmhd({3, 2, 6}) + Chunk("CAMG", Be32(0x800)) + Chunk("BODY", std::string(24, '\0'))),
       "not a readable IFF picture: a hold-and-modify picture (only colour-mapped ones are read)"},
      {Form("ILBM", Bmhd({3, 2, 2, 0, 2}) + Chunk("BODY", planar_rows)),
       "not a readable IFF picture: its compression 2 is none of the two there are"},
  };
  const std::string dir = ScratchDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFile(dir + "/bad.iff", c.file);
    const auto run = RunViewerArgs(dir, {"-m", "vga256", "-o", "out.png", "bad.iff"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "retroview: bad.iff: " + c.why + "\n");
  }
}

}  // namespace
}  // namespace rgbconv_testing
