// rgbconv on bad input and bad command lines: one line on standard error
// naming the file, a non-zero exit status, and no output file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "picture_fixtures.h"
#include "rgbconv_run.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// Fills the pixels row by row, three bytes each, the order the picture builders here are given.
// The casts wrap modulo 256: in a 24x16 picture the last pixel's third byte is 23 * 15 = 345,
// stored as 89.
std::vector<uint8_t> Gradient(int width, int height) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      rgb.push_back(uint8_t(x * 9));
      rgb.push_back(uint8_t(y * 13));
      rgb.push_back(uint8_t(x * y));
    }
  return rgb;
}

std::string ValidPng() { return RgbPngBytes(24, 16, Gradient(24, 16)); }
std::string ValidJpeg(bool progressive = false) {
  // An Exif orientation, so that damage reaches the Exif reader too.
  return JpegBytes({.width = 24,
                    .height = 16,
                    .samples = Gradient(24, 16),
                    .quality = 90,
                    .progressive = progressive,
                    .exif_orientation = 6});
}

// Offset of the first byte after a PNG chunk's type, e.g. the start of IDAT's data.
size_t ChunkData(const std::string& png, const char* type) {
  // The first match of the four letters is taken, and the 4 added steps over them. Callers count
  // their damage from there, so the signature and the chunks before it stay whole.
  const size_t at = png.find(type);
  EXPECT_NE(at, std::string::npos);
  return at + 4;
}

// Offset of the entropy-coded data of a JPEG: after the SOS segment.
size_t ScanData(const std::string& jpeg) {
  const size_t sos = jpeg.find("\xff\xda");
  EXPECT_NE(sos, std::string::npos);
  // The length is big-endian and counts its own two bytes but not the marker's: 00 0c gives 12, so
  // the data starts at sos + 14. The casts keep a byte of 0x80 or more from being sign-extended
  // where char is signed.
  const size_t length = size_t(uint8_t(jpeg[sos + 2])) << 8 | uint8_t(jpeg[sos + 3]);
  return sos + 2 + length;
}

// The rfind from position 0 is a prefix test. The line must end at the first newline, which has to
// be the last character. On empty text both sides of that comparison would be npos and match, so
// emptiness is ruled out first.
void ExpectOneErrorLine(const RunResult& run, const std::string& name) {
  EXPECT_EQ(run.err.rfind("rgbconv: " + name + ": ", 0), 0u) << run.err;
  ASSERT_FALSE(run.err.empty());
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_EQ(run.out, "");
}

// A file named as a picture format that it is not is said to be none, as
// the viewer says it; a picture behind a misleading name opens by its bytes.
TEST(RgbconvBadInput, AFileNamedAsAFormatItIsNotIsSaidToBeNone) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/fake.png", "hi\n");
  const auto fake = RunRgbconv(dir, {"fake.png", "out.rgb"});
  EXPECT_EQ(fake.exit_status, 1);
  EXPECT_EQ(fake.err, "rgbconv: fake.png: not a PNG file\n");
  WriteFile(dir + "/png.jpg", RgbPngBytes(4, 3, std::vector<uint8_t>(36, 200)));
  EXPECT_EQ(RunRgbconv(dir, {"png.jpg", "out.rgb"}).exit_status, 0);
}

TEST(RgbconvBadInput, EachGivesItsErrorAndLeavesNoFile) {
  struct Case {
    std::string name;
    // Called with a path that does not exist yet, since the directory case has to create something
    // other than a file there.
    std::function<void(const std::string& path)> make;  // writes the input at `path`
    std::string message;                                // part of the error line
  };
  // Turns a function giving bytes into one that writes them. The bytes are held by copy and made
  // only when the case runs, so a failed lookup in ChunkData or ScanData is reported under that
  // case's trace.
  const auto file = [](std::function<std::string()> bytes) {
    return [bytes](const std::string& path) { WriteFile(path, bytes()); };
  };
  // The messages tell apart failures that would all exit with 1. The short inputs miss by a known
  // amount: a 2x2 PPM needs 12 sample bytes and gets 11, and the 10x10 RGB file needs 300 and gets
  // 270.
  const std::vector<Case> cases{
      {"truncated PNG", file([] {
         const std::string png = ValidPng();
         // Keeps the header and the first 20 bytes of compressed data, so decoding starts before
         // the input runs out.
         return png.substr(0, ChunkData(png, "IDAT") + 20);
       }),
       "truncated"},
      {"corrupt PNG", file([] {
         std::string png = ValidPng();
         png[ChunkData(png, "IDAT") + 10] ^= 0x5a;  // the chunk's checksum no longer matches
         return png;
       }),
       "not a readable PNG"},
      {"truncated JPEG", file([] {
         const std::string jpeg = ValidJpeg();
         return jpeg.substr(0, ScanData(jpeg) + 40);
       }),
       "not a readable JPEG"},
      {"corrupt JPEG", file([] {
         std::string jpeg = ValidJpeg();
         // A marker inside the scan data ends it early.
         jpeg.replace(ScanData(jpeg) + 20, 2, "\xff\xd9");
         return jpeg;
       }),
       "not a readable JPEG"},
      {"empty file", file([] { return std::string(); }), "empty"},
      {"directory", [](const std::string& path) { mkdir(path.c_str(), 0755); }, "directory"},
      {"text file", file([] { return std::string("Dies ist kein Bild, nur ein Text.\n"); }), "not a picture"},
      {"GIF picture", file([] { return std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14); }), "GIF"},
      {"too wide PNG", file([] {
         PngFixture spec;
         spec.width = 40000;
         spec.height = 1;
         spec.color_type = 0;  // grey
         spec.bit_depth = 1;
         // One row of 40000 one-bit pixels packs into 40000 / 8 = 5000 bytes. The PNG itself is
         // well formed, so only its width can be the reason for refusal.
         spec.rows.assign(5000, 0);
         return PngBytes(spec);
       }),
       "40000x1, larger than an RGB file holds"},
      {"too tall JPEG", file([] {
         JpegFixture spec;
         spec.width = 8;
         spec.height = 33000;
         spec.components = 1;
         // One grey byte per pixel, 264000 in all. JPEG's 16-bit height field can hold 33000, so
         // the limit met here is the RGB file's.
         spec.samples.assign(8 * 33000, 128);
         return JpegBytes(spec);
       }),
       "8x33000, larger than an RGB file holds"},
      // Only the header: refused for its size before any sample is looked for.
      {"too large PPM", file([] { return std::string("P6\n40000 2\n255\n"); }),
       "40000x2, larger than an RGB file holds"},
      {"truncated PPM", file([] { return std::string("P6 2 2 255\n") + std::string(11, 'x'); }), "truncated"},
      {"RGB file shorter than its header says", file([] { return RgbFile(10, 10, Gradient(10, 9)); }),
       "truncated RGB file"},
      {"RGB file with a negative size", file([] { return RgbFile(-3, 2, {}); }), "negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir();
    // The input is made once and serves all three outputs, which works because a refused run must
    // leave the directory as it was. Its name has no extension to hint at the format.
    c.make(dir + "/input");
    // Standard output too gets nothing of a picture that fails halfway.
    for (const char* output : {"out.rgb", "out.png", "-"}) {
      const RunResult run = RunRgbconv(dir, {"--fit", "vga", "input", output});
      EXPECT_EQ(run.exit_status, 1);
      ExpectOneErrorLine(run, "input");
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      // Compares the whole listing, so a leftover temporary fails the test as surely as a partial
      // out.rgb or out.png.
      EXPECT_EQ(Listing(dir), std::vector<std::string>{"input"});
    }
  }
}

TEST(RgbconvBadInput, MissingFileAndStandardInputAreNamed) {
  const std::string dir = ScratchDir();
  RunResult run = RunRgbconv(dir, {"nowhere.png", "out.rgb"});
  EXPECT_EQ(run.exit_status, 1);
  ExpectOneErrorLine(run, "nowhere.png");
  EXPECT_NE(run.err.find("No such file"), std::string::npos) << run.err;

  // The third argument is what the program reads on standard input: nothing at all. The error must
  // then use the words \"standard input\" in place of the \"-\" given as the name.
  run = RunRgbconv(dir, {"-", "out.rgb"}, "");
  EXPECT_EQ(run.exit_status, 1);
  ExpectOneErrorLine(run, "standard input");
  EXPECT_TRUE(Listing(dir).empty());
}

// All the runs share one directory and leave their inputs in it, so the listing at the end judges
// them together. The order matters only in that in.rgb must be written before the runs that read
// it.
TEST(RgbconvBadOutput, FailureKeepsAnOlderFileAndLeavesNoTemporary) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/out.rgb", "older");
  WriteFile(dir + "/empty", "");
  // Here the input is at fault while the output already exists: the old contents must survive,
  // which they would not if the output were truncated before the input was read.
  RunResult run = RunRgbconv(dir, {"empty", "out.rgb"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(ReadFile(dir + "/out.rgb"), "older");

  // From here on the input is a good picture, so each error must name the output.
  WriteFile(dir + "/in.rgb", RgbFile(2, 2, Gradient(2, 2)));
  run = RunRgbconv(dir, {"in.rgb", "no/such/dir/out.rgb"});
  EXPECT_EQ(run.exit_status, 1);
  ExpectOneErrorLine(run, "no/such/dir/out.rgb");

  mkdir((dir + "/taken.png").c_str(), 0755);  // a directory where the file should go
  run = RunRgbconv(dir, {"in.rgb", "taken.png"});
  EXPECT_EQ(run.exit_status, 1);
  ExpectOneErrorLine(run, "taken.png");

  // The name's extension does not give a format that can be written, so the message has to point
  // to the option that sets one.
  run = RunRgbconv(dir, {"in.rgb", "picture.jpg"});
  EXPECT_EQ(run.exit_status, 1);
  ExpectOneErrorLine(run, "picture.jpg");
  EXPECT_NE(run.err.find("--format"), std::string::npos) << run.err;

  // A 0x5 picture is accepted as an RGB file, but PNG does not allow a zero width. The error
  // therefore names the output, unlike the scaling errors in PictureOfNoPixelsIsNotScaled, which
  // name the input.
  WriteFile(dir + "/nothing.rgb", RgbFile(0, 5, {}));
  run = RunRgbconv(dir, {"nothing.rgb", "nothing.png"});
  EXPECT_EQ(run.exit_status, 1);
  ExpectOneErrorLine(run, "nothing.png");

  // Neither nothing.png nor picture.jpg may appear, and taken.png is still the directory made
  // above.
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"empty", "in.rgb", "nothing.rgb", "out.rgb", "taken.png"}));
}

TEST(RgbconvCommandLine, BadArgumentsAreRefusedBeforeAnyFileIsRead) {
  const std::string dir = ScratchDir();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The input does not exist: each of these must be refused for its
  // argument, not for the missing file.
  const std::vector<Case> cases{
      {{"--size", "40000x10", "absent.png", "out.rgb"}, "larger than an RGB file holds"},
      {{"--size", "640x0", "absent.png", "out.rgb"}, "at least 1x1"},
      {{"--size", "big", "absent.png", "out.rgb"}, "not a size"},
      {{"--fit", "mda", "absent.png", "out.rgb"}, "unknown display mode"},
      {{"--fit", "vga", "--size", "10x10", "absent.png", "out.rgb"}, "cannot be used together"},
      {{"--pad", "absent.png", "out.rgb"}, "--pad needs --fit"},
      {{"--size", "10x10", "--pad", "absent.png", "out.rgb"}, "--pad needs --fit"},
      {{"--format", "gif", "absent.png", "out"}, "unknown format"},
      {{"--colours", "absent.png", "out.rgb"}, "unknown option"},
      {{"absent.png"}, "needs an INPUT and an OUTPUT"},
      {{"a", "b", "c"}, "too many"},
      {{"absent.png", "out.rgb", "--fit"}, "needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const RunResult run = RunRgbconv(dir, c.args);
    // Status 2 marks a wrong command line, where a failure on a file gives 1. Had the missing
    // input been opened first, the status would be 1.
    EXPECT_EQ(run.exit_status, 2);
    // Only the program's name is required in front, since these errors concern an argument and
    // need not name a file.
    EXPECT_EQ(run.err.rfind("rgbconv: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  EXPECT_TRUE(Listing(dir).empty());
}

TEST(RgbconvBadInput, PictureOfNoPixelsIsNotScaled) {
  struct Case {
    int width, height;
    std::vector<std::string> scaling;
  };
  // Covers both sides zero and each side zero alone, because fitting works from the ratio of the
  // two and either could end up as a divisor.
  for (const Case& c : {Case{0, 0, {"--fit", "vga"}}, Case{0, 5, {"--fit", "cga"}}, Case{3, 0, {"--fit", "vga256"}},
                        Case{0, 0, {"--size", "2x2"}}}) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size + " " + c.scaling[0]);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/nothing.rgb", RgbFile(c.width, c.height, {}));
    std::vector<std::string> args = c.scaling;
    // The file names go after the options, so the same tail serves both --fit and --size.
    args.insert(args.end(), {"nothing.rgb", "out.rgb"});
    const RunResult run = RunRgbconv(dir, args);
    // Checked apart from the exit status, so that a crash, such as a trap on integer division by
    // zero, is told as a signal.
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_EQ(run.exit_status, 1);
    ExpectOneErrorLine(run, "nothing.rgb");
    EXPECT_NE(run.err.find("has no pixels to scale (" + size + ")"), std::string::npos) << run.err;
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"nothing.rgb"});
  }
}

// Damaged variants of good files: cut short at many lengths and with single
// bytes changed at many places. Each must end normally with either a picture
// of the right kind or one error line, never by a signal or a timeout
// (AddressSanitizer turns any bad memory access into a failed run).
void ExpectEveryVariantHandled(const std::string& good, const char* kind) {
  const std::string dir = ScratchDir();
  std::vector<std::string> variants;
  // Spreads about 40 positions over the file. The lower bound of 1 keeps the loops below moving
  // when the file has fewer than 40 bytes. For 2000 bytes the step is 50, giving 40 cuts and 40
  // places with two changes each, 120 variants.
  const size_t step = std::max<size_t>(good.size() / 40, 1);
  // Starts at length 0, so the empty file is among the variants, and stops short of the whole
  // file, which would be no damage.
  for (size_t length = 0; length < good.size(); length += step) variants.push_back(good.substr(0, length));
  // Starting at 2 leaves a JPEG's two-byte start marker alone, so its variants are still
  // recognisable as JPEG. In a PNG the first change falls inside the signature.
  for (size_t at = 2; at < good.size(); at += step) {
    // One change flips all eight bits, the other only the lowest, which can turn a length or a
    // code into a plausible neighbour.
    for (uint8_t change : {uint8_t(0xff), uint8_t(0x01)}) {
      std::string damaged = good;
      damaged[at] = char(uint8_t(damaged[at]) ^ change);
      variants.push_back(damaged);
    }
  }
  int refused = 0;
  for (size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(std::string(kind) + " variant " + std::to_string(i));
    WriteFile(dir + "/input", variants[i]);
    const RunResult run = RunRgbconv(dir, {"input", "out.rgb"});
    // Asserts rather than expects, so the first crash or odd status ends the loop with its variant
    // number in the trace.
    ASSERT_EQ(run.term_signal, 0) << run.err;
    ASSERT_TRUE(run.exit_status == 0 || run.exit_status == 1) << run.exit_status << " " << run.err;
    if (run.exit_status == 0) {
      // The pixels are not compared with the good picture's, since a changed byte may still decode
      // to a different picture.
      ParseRgbFile(ReadFile(dir + "/out.rgb"));
      // The output must go before the next variant: a refused one has to leave only the input, and
      // an old out.rgb would fail that check or pass for a new result.
      std::remove((dir + "/out.rgb").c_str());
    } else {
      ++refused;
      ExpectOneErrorLine(run, "input");
    }
    ASSERT_EQ(Listing(dir), std::vector<std::string>{"input"});
  }
  // With the 120 variants of a 2000-byte file the bound is 40, so 41 must be refused: the 40 cuts
  // alone do not reach it, and some changed bytes must be noticed too.
  EXPECT_GT(refused, int(variants.size() / 3));  // cut-short files at least are refused
}

TEST(RgbconvDamagedInput, PngVariantsNeverCrashOrHang) { ExpectEveryVariantHandled(ValidPng(), "PNG"); }
TEST(RgbconvDamagedInput, JpegVariantsNeverCrashOrHang) { ExpectEveryVariantHandled(ValidJpeg(), "JPEG"); }
// A progressive file spreads the picture over several scans, so a cut can fall after some complete
// scans, a state the baseline file above does not offer.
TEST(RgbconvDamagedInput, ProgressiveJpegVariantsNeverCrashOrHang) {
  ExpectEveryVariantHandled(ValidJpeg(true), "progressive JPEG");
}

}  // namespace
}  // namespace rgbconv_testing
