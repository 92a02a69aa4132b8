// The picture formats read besides PNG, JPEG and PPM, checked against
// writers that are not ours: ImageMagick, netpbm and libwebp's tools write
// a small picture in each common form, and the same program's own reading
// of it as a PPM is what rgbconv must decode. Damaged and cut-off files end
// with one line naming the file, and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "rgbconv_run.h"
#include "support/external_reader.h"
#include "support/sanitizers.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::FindProgram;
using retroview::testing::ReadFile;
using retroview::testing::ReadPpmFrom;
using retroview::testing::RgbPicture;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

constexpr int kWidth = 41, kHeight = 27;

// Every pixel its own colour, so that a row or a column out of place shows.
std::string SourcePpm(int width = kWidth, int height = kHeight) {
  const std::vector<uint8_t> rgb = Pattern(width, height, 3);
  return "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
         std::string(rgb.begin(), rgb.end());
}

// `command` run by the shell in `dir`; the test fails with its complaint.
void Shell(const std::string& dir, const std::string& command) {
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  const RunResult run = retroview::testing::RunProgram("/bin/sh", {"-c", command}, options);
  ASSERT_EQ(run.exit_status, 0) << command << ": " << run.err;
}

// rgbconv's reading of the picture at its own size.
RgbPicture Decoded(const std::string& dir, const std::string& file) {
  const RunResult run = RunRgbconv(dir, {file, "decoded.rgb"});
  EXPECT_EQ(run.exit_status, 0) << file << ": " << run.err;
  const std::string bytes = ReadFile(dir + "/decoded.rgb");
  RgbPicture picture;
  if (bytes.size() < 4) return picture;
  const auto header =
      retroview::DecodeRgbHeader({uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]), uint8_t(bytes[3])});
  picture.width = header.width_px;
  picture.height = header.height_px;
  for (size_t at = 4; at + 3 <= bytes.size(); at += 3)
    picture.pixels.push_back({uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2])});
  return picture;
}

// The largest and the mean difference of any channel; the sizes must agree.
void ExpectClose(const RgbPicture& got, const RgbPicture& expected, int most, double mean_most) {
  ASSERT_EQ(got.width, expected.width);
  ASSERT_EQ(got.height, expected.height);
  ASSERT_EQ(got.pixels.size(), expected.pixels.size());
  int largest = 0;
  double sum = 0;
  size_t first_off = got.pixels.size();
  for (size_t i = 0; i < got.pixels.size(); ++i) {
    const auto a = got.pixels[i], b = expected.pixels[i];
    const int differences[] = {std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])};
    for (const int d : differences) {
      largest = std::max(largest, d);
      sum += d;
      if (d > most && first_off == got.pixels.size()) first_off = i;
    }
  }
  EXPECT_LE(largest, most) << "first at x " << first_off % size_t(got.width) << ", y " << first_off / size_t(got.width);
  EXPECT_LE(sum / (3.0 * double(got.pixels.size())), mean_most);
}

struct WriterCase {
  const char* what;
  const char* file;
  // Run in the scratch folder, where source.ppm (and alpha.png, the source
  // with a transparent left half) lie.
  std::string write;
  // The same writer's reading of `file` as a PPM on standard output.
  std::string read_back;
  int most = 0;  // lossy codecs whose decoders differ in their rounding
  double mean_most = 0;
};

// In 16 bits, the depth ImageMagick holds the picture in, brought to 8 bits
// by the reader, rounded (ImageMagick's own 8-bit output of a 16-bit picture
// cuts the lower bits off instead).
const char* kOverBlack = " -background black -flatten -depth 16 ppm:-";

std::vector<WriterCase> WriterCases() {
  const std::string im = std::string("convert ");
  const auto back = [](const std::string& file) { return "convert " + file + kOverBlack; };
  std::vector<WriterCase> cases = {
      {"GIF", "a.gif", im + "source.ppm a.gif", back("a.gif")},
      {"GIF interlaced", "i.gif", im + "source.ppm -interlace GIF i.gif", back("i.gif")},
      {"GIF with a transparent colour", "t.gif", im + "alpha.png t.gif", back("t.gif")},
      {"GIF of netpbm", "n.gif", "pnmquant 256 source.ppm | pamtogif > n.gif", "giftopnm n.gif"},
      {"BMP 24-bit, version 3 header", "v3.bmp", im + "source.ppm BMP3:v3.bmp", back("v3.bmp")},
      {"BMP 24-bit, version 5 header", "v5.bmp", im + "source.ppm v5.bmp", back("v5.bmp")},
      {"BMP 32-bit with bit masks", "m32.bmp", im + "source.ppm -alpha on BMP:m32.bmp", back("m32.bmp")},
      // ImageMagick widens 5 and 6 bits to 16 and then narrows them to 8:
      // within one of the rounded value (the hand-made 5-6-5 case holds it
      // exactly).
      {"BMP 16-bit 5-6-5", "565.bmp", im + "source.ppm -define bmp:subtype=RGB565 565.bmp", back("565.bmp"), 1, 0.2},
      {"BMP 8-bit colour table", "p8.bmp", im + "source.ppm -type palette BMP3:p8.bmp", back("p8.bmp")},
      {"BMP 4-bit colour table", "p4.bmp", im + "source.ppm -colors 16 -type palette BMP3:p4.bmp", back("p4.bmp")},
      {"BMP 1-bit", "p1.bmp", im + "source.ppm -monochrome BMP3:p1.bmp", back("p1.bmp")},
      {"BMP RLE8", "rle8.bmp", im + "source.ppm -type palette -compress RLE BMP3:rle8.bmp", back("rle8.bmp")},
      {"BMP of netpbm, 24-bit", "n24.bmp", "ppmtobmp source.ppm > n24.bmp", "bmptopnm n24.bmp"},
      {"BMP of netpbm, OS/2 header", "os2.bmp", "ppmtobmp -os2 source.ppm > os2.bmp", "bmptopnm os2.bmp"},
      {"BMP of netpbm, 8-bit", "n8.bmp", "pnmquant 256 source.ppm | ppmtobmp -bpp 8 > n8.bmp", "bmptopnm n8.bmp"},
      {"TIFF RGB", "rgb.tif", im + "source.ppm -compress none rgb.tif", back("rgb.tif")},
      {"TIFF LZW", "lzw.tif", im + "source.ppm -compress LZW lzw.tif", back("lzw.tif")},
      {"TIFF Deflate", "zip.tif", im + "source.ppm -compress Zip zip.tif", back("zip.tif")},
      {"TIFF grey", "grey.tif", im + "source.ppm -colorspace gray -depth 8 grey.tif", back("grey.tif")},
      {"TIFF palette", "palette.tif", im + "source.ppm -type palette palette.tif", back("palette.tif")},
      {"TIFF tiled", "tiled.tif", im + "source.ppm -compress LZW -define tiff:tile-geometry=16x16 tiled.tif",
       back("tiled.tif")},
      {"TIFF with alpha", "alpha.tif", im + "alpha.png -depth 8 alpha.tif", back("alpha.tif")},
      {"TIFF of two pages, the first", "pages.tif", im + "source.ppm alpha.png pages.tif", back("'pages.tif[0]'")},
      {"TIFF of netpbm", "n.tif", "pnmtotiff source.ppm > n.tif", "tifftopnm n.tif"},
      {"WebP lossless", "lossless.webp", im + "source.ppm -define webp:lossless=true lossless.webp",
       back("lossless.webp")},
      {"WebP lossy", "lossy.webp", im + "source.ppm -quality 80 lossy.webp", back("lossy.webp")},
      {"WebP with alpha", "alpha.webp", im + "alpha.png -define webp:lossless=true alpha.webp", back("alpha.webp")},
      {"PCX 24-bit", "rgb.pcx", im + "source.ppm rgb.pcx", back("rgb.pcx")},
      {"PCX 256 colours", "p8.pcx", im + "source.ppm -type palette p8.pcx", back("p8.pcx")},
      {"PCX 16 colours", "p4.pcx", im + "source.ppm -colors 16 -type palette p4.pcx", back("p4.pcx")},
      {"PCX of netpbm, 24-bit", "n24.pcx", "ppmtopcx -24bit source.ppm > n24.pcx", "pcxtoppm n24.pcx"},
      {"PCX of netpbm, 256 colours", "n8.pcx", "pnmquant 256 source.ppm | ppmtopcx -8bit > n8.pcx", "pcxtoppm n8.pcx"},
      {"PCX of netpbm, 16 colours in 4 planes", "n4.pcx", "pnmquant 16 source.ppm | ppmtopcx -planes 4 > n4.pcx",
       "pcxtoppm n4.pcx"},
      {"PCX of netpbm, 16 colours packed", "np.pcx", "pnmquant 16 source.ppm | ppmtopcx -packed > np.pcx",
       "pcxtoppm np.pcx"},
      // Lossy, and ImageMagick turns YCbCr into RGB by rules of its own.
      {"HEIC", "a.heic", im + "source.ppm a.heic", "convert a.heic -colorspace sRGB -depth 8 ppm:-", 6, 1.5},
      {"AVIF", "a.avif", im + "source.ppm a.avif", "convert a.avif -colorspace sRGB -depth 8 ppm:-", 6, 1.5},
  };
  if (!FindProgram("cwebp").empty()) {
    cases.push_back(
        {"WebP of cwebp", "c.webp", "cwebp -quiet -q 70 source.ppm -o c.webp", "dwebp -quiet c.webp -ppm -o -"});
  }
  return cases;
}

void WriteSources(const std::string& dir) {
  WriteFile(dir + "/source.ppm", SourcePpm());
  Shell(dir, "convert source.ppm -alpha set -channel A -fx 'i<w/2?0:(i-w/2)/(w/2)' +channel alpha.png");
}

TEST(PictureFormats, EachWriterFormIsDecodedToTheWritersOwnPixels) {
  const std::string dir = ScratchDir();
  WriteSources(dir);
  for (const WriterCase& c : WriterCases()) {
    SCOPED_TRACE(c.what);
    Shell(dir, c.write);
    const RgbPicture expected = ReadPpmFrom("sh", {"-c", "cd '" + dir + "' && " + c.read_back});
    ExpectClose(Decoded(dir, c.file), expected, c.most, c.mean_most);
  }
}

// 16-bit samples are rounded to the nearest 8-bit value, as for PNG and PPM:
// each sample below 255 is v * 257 + 100, so truncating would give v + 1
// wherever v is 156 or more.
TEST(PictureFormats, SixteenBitTiffSamplesAreRounded) {
  const std::string dir = ScratchDir();
  const std::vector<uint8_t> rgb = Pattern(kWidth, kHeight, 7);
  std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n65535\n";
  RgbPicture expected{kWidth, kHeight, {}};
  for (size_t i = 0; i < rgb.size(); ++i) {
    const uint32_t wide = uint32_t(rgb[i]) * 257 + (rgb[i] < 255 ? 100 : 0);
    ppm += char(wide >> 8);
    ppm += char(wide & 255);
  }
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) expected.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  WriteFile(dir + "/wide.ppm", ppm);
  for (const std::string write : {"convert wide.ppm -depth 16 wide.tif", "pnmtotiff wide.ppm > wide.tif"}) {
    SCOPED_TRACE(write);
    Shell(dir, write);
    ExpectClose(Decoded(dir, "wide.tif"), expected, 0, 0);
  }
}

std::string Le16(uint32_t v) { return {char(v & 255), char(v >> 8 & 255)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

// A BMP with a version 3 header, `colors` table entries and the pixel data
// given.
std::string Bmp(int width, int height, int bits, uint32_t compression, const std::vector<uint32_t>& table,
                const std::string& pixels) {
  const uint32_t offset = 14 + 40 + 4 * uint32_t(table.size());
  std::string file = "BM" + Le32(offset + uint32_t(pixels.size())) + Le32(0) + Le32(offset);
  file += Le32(40) + Le32(uint32_t(width)) + Le32(uint32_t(height)) + Le16(1) + Le16(uint32_t(bits)) +
          Le32(compression) + Le32(uint32_t(pixels.size())) + Le32(2835) + Le32(2835) + Le32(uint32_t(table.size())) +
          Le32(0);
  for (const uint32_t entry : table) file += Le32(entry);  // blue, green, red, spare: 0x00RRGGBB read little-endian
  return file + pixels;
}

// Forms no common writer makes on request: rows stored top down, and the
// run-length forms with their escapes, worked out by hand.
TEST(PictureFormats, HandMadeBmpForms) {
  using P = retroview::testing::Rgb;
  const std::vector<uint32_t> table = {0x000000, 0xff0000, 0x00ff00, 0x0000ff};
  const P black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  struct Case {
    const char* what;
    std::string file;
    RgbPicture expected;
  };
  const std::vector<Case> cases = {
      // 24-bit, top down (a negative height): the first row stored is the top.
      {"top down",
       Bmp(2, -2, 24, 0, {}, std::string("\x00\x00\xff\xff\x00\x00\0\0\x00\xff\x00\x00\x00\x00\0\0", 16)),
       {2, 2, {red, blue, green, black}}},
      // 8-bit, bottom up: the first row stored is the bottom.
      {"bottom up",
       Bmp(3, 2, 8, 0, table, std::string("\x01\x02\x03\0\x03\x02\x01\0", 8)),
       {3, 2, {blue, green, red, red, green, blue}}},
      // RLE8: a run of three reds; end of line; a literal of green, blue,
      // red (padded to a word); end of picture.
      {"RLE8",
       Bmp(3, 2, 8, 1, table, std::string("\x03\x01\x00\x00\x00\x03\x02\x03\x01\x00\x00\x01", 12)),
       {3, 2, {green, blue, red, red, red, red}}},
      // RLE8 with a move: one red, then two right and one up; a blue there;
      // the pixels never given a colour are black.
      {"RLE8 with a move",
       Bmp(4, 2, 8, 1, table, std::string("\x01\x01\x00\x02\x02\x01\x01\x03\x00\x01", 10)),
       {4, 2, {black, black, black, blue, red, black, black, black}}},
      // 16-bit 5-5-5 with no masks given: 31 -> 255, 16 -> round(16 x
      // 255 / 31) = 132, 1 -> 8; as a row of two padded to four bytes.
      {"16-bit 5-5-5",
       Bmp(2, 1, 16, 0, {}, Le16(31 << 10 | 16 << 5 | 1) + Le16(1 << 10)),
       {2, 1, {{255, 132, 8}, {8, 0, 0}}}},
      // RLE4: a run of four taking red and green in turn; end of line; a
      // literal of three, blue red green, in two bytes padded to a word.
      {"RLE4",
       Bmp(4, 2, 4, 2, table, std::string("\x04\x12\x00\x00\x00\x03\x31\x20\x00\x01", 10)),
       {4, 2, {blue, red, green, black, red, green, red, green}}},
  };
  const std::string dir = ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir + "/hand.bmp", c.file);
    ExpectClose(Decoded(dir, "hand.bmp"), c.expected, 0, 0);
  }
}

// The offset of the pixels is the file's own word: one far beyond the end of
// a small file is the file cut short, told as such, never gigabytes of
// memory asked for first (here more than the address space left allows).
TEST(PictureFormats, ABmpWhosePixelsWouldBeginFarBeyondItsEndIsTruncated) {
  if (retroview::testing::kUnderAddressSanitizer)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
  const std::string dir = ScratchDir();
  std::string file = Bmp(2, 2, 24, 0, {}, std::string(16, '\x40'));
  file.replace(10, 4, Le32(0xFFFFFF00u));
  WriteFile(dir + "/far.bmp", file);
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  const RunResult run = retroview::testing::RunProgram(
      "/bin/sh", {"-c", "ulimit -v 1000000 && exec \"$0\" far.bmp out.rgb", RGBCONV_BINARY}, options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "rgbconv: far.bmp: not a readable BMP: the file ends before its pixels (truncated)\n");
}

// BigTIFF, TIFF with 64-bit offsets (43 where 42 stands), in either byte
// order: read as TIFF, not taken for an RGB file. A grey picture of three
// pixels in one strip, laid out by hand.
std::string BigTiffGrey(bool big_endian, const std::string& pixels) {
  const auto number = [&](uint64_t value, int bytes) {
    std::string out(size_t(bytes), '\0');
    for (int i = 0; i < bytes; ++i) out[size_t(big_endian ? bytes - 1 - i : i)] = char(value >> (8 * i) & 255);
    return out;
  };
  // Tag, type (3 SHORT, 16 LONG8), count 1, the value in the entry's 8 bytes.
  const auto entry = [&](uint16_t tag, uint16_t type, uint64_t value) {
    return number(tag, 2) + number(type, 2) + number(1, 8) +
           (type == 3 ? number(value, 2) + std::string(6, '\0') : number(value, 8));
  };
  const uint64_t ifd = 16, entries = 8, data = ifd + 8 + 20 * entries + 8;
  std::string file =
      std::string(big_endian ? "MM" : "II") + number(43, 2) + number(8, 2) + number(0, 2) + number(ifd, 8);
  file += number(entries, 8) + entry(256, 3, pixels.size()) + entry(257, 3, 1) + entry(258, 3, 8) + entry(259, 3, 1) +
          entry(262, 3, 1) + entry(273, 16, data) + entry(278, 3, 1) + entry(279, 16, pixels.size()) + number(0, 8);
  return file + pixels;
}

TEST(PictureFormats, BigTiffIsReadInEitherByteOrder) {
  const std::string dir = ScratchDir();
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "MM" : "II");
    WriteFile(dir + "/big.tif", BigTiffGrey(big_endian, std::string("\x00\x80\xff", 3)));
    ExpectClose(Decoded(dir, "big.tif"), {3, 1, {{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}}, 0, 0);
  }
}

// A damaged AVIF, on which libdav1d (through libheif's plugin) leaks a few
// bytes of its own: refused in one line; the sanitizer suite holds that
// library's leaks to be its own.
TEST(PictureFormats, ADamagedAvifIsRefusedInOneLine) {
  const std::string dir = ScratchDir();
  // The fuzzing seed, less the harness's three bytes before the file.
  const std::string seed = ReadFile(RETROVIEW_SOURCE_DIR "/fuzz/corpus/rgbconv/avif_damaged_leaks_in_libdav1d");
  ASSERT_GT(seed.size(), 3u);
  WriteFile(dir + "/damaged.avif", seed.substr(3));
  const RunResult run = RunRgbconv(dir, {"damaged.avif", "out.rgb"});
  EXPECT_EQ(run.exit_status, 1);
  // libheif's own words after the name of the kind, on one line.
  EXPECT_EQ(run.err.rfind("rgbconv: damaged.avif: not a readable AVIF: ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// A GIF whose first frame covers only part of its screen: the rest is black,
// as the transparent colour is; later frames are not looked at.
TEST(PictureFormats, GifFirstFrameOnItsScreen) {
  const std::string dir = ScratchDir();
  Shell(dir,
        "convert \\( -size 6x4 xc:red -repage 10x8+2+3 \\) \\( -size 10x8 xc:lime -repage 10x8+0+0 \\) frames.gif");
  RgbPicture expected{10, 8, {}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 7;
      expected.pixels.push_back(inside ? retroview::testing::Rgb{255, 0, 0} : retroview::testing::Rgb{0, 0, 0});
    }
  ExpectClose(Decoded(dir, "frames.gif"), expected, 0, 0);
}

// The screens the viewer writes as PCX read back as the very screen: the
// pixels, and, from the file's resolution, the pixels' shape, so that fitting
// the file to its own screen leaves it as it is.
TEST(PictureFormats, ExportedPcxReadsBackAsTheScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/photo.ppm", SourcePpm(300, 200));
  for (const retroview::ModeFacts& mode : retroview::kModes) {
    SCOPED_TRACE(mode.name);
    const std::string screen(retroview::FactsOf(mode.screen).name);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", std::string(mode.name), "-o", "shot.pcx", "photo.ppm"}).exit_status, 0);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", std::string(mode.name), "-o", "shot.png", "photo.ppm"}).exit_status, 0);
    const RgbPicture shown = ReadPpmFrom("convert", {dir + "/shot.png", "-depth", "8", "ppm:-"});
    ExpectClose(Decoded(dir, "shot.pcx"), shown, 0, 0);
    ASSERT_EQ(RunRgbconv(dir, {"--fit", screen, "--pad", "shot.pcx", "fitted.png"}).exit_status, 0);
    ExpectClose(ReadPpmFrom("convert", {dir + "/fitted.png", "-depth", "8", "ppm:-"}), shown, 0, 0);
    // Where the mode's colours do not come from a palette chosen anew, the
    // screen drawn again from its own PCX is the same screen.
    if (retroview::FactsOf(mode.screen).num_colors == 2) {
      ASSERT_EQ(RunViewerArgs(dir, {"-m", std::string(mode.name), "-o", "again.pcx", "shot.pcx"}).exit_status, 0);
      EXPECT_EQ(ReadFile(dir + "/again.pcx"), ReadFile(dir + "/shot.pcx"));
    }
  }
}

// Cut short anywhere, or with its data spoilt, a picture ends with one line
// that names the file, from rgbconv and from the viewer alike, and nothing
// is written; the viewer names it once however many modes were asked for.
TEST(PictureFormats, DamagedFilesEndWithOneLineAndNothingWritten) {
  const std::string dir = ScratchDir();
  WriteSources(dir);
  struct Damage {
    const char* what;
    std::string file;
    std::string write;
    std::vector<size_t> cuts;  // lengths to cut the file to
  };
  const std::vector<Damage> damages = {
      {"GIF", "d.gif", "convert source.ppm d.gif", {7, 20, 400}},
      {"BMP", "d.bmp", "convert source.ppm BMP3:d.bmp", {16, 40, 1000}},
      {"BMP RLE8", "r.bmp", "convert source.ppm -type palette -compress RLE BMP3:r.bmp", {60, 1100, 1500}},
      {"TIFF", "d.tif", "convert source.ppm -compress LZW d.tif", {9, 100, 420}},
      {"WebP", "d.webp", "convert source.ppm -define webp:lossless=true d.webp", {13, 30, 80}},
      {"PCX", "d.pcx", "convert source.ppm d.pcx", {130, 600}},
      {"HEIC", "d.heic", "convert source.ppm d.heic", {20, 200}},
      {"AVIF", "d.avif", "convert source.ppm d.avif", {20, 200}},
  };
  for (const Damage& d : damages) {
    Shell(dir, d.write);
    const std::string whole = ReadFile(dir + "/" + d.file);
    for (const size_t cut : d.cuts) {
      SCOPED_TRACE(std::string(d.what) + " cut to " + std::to_string(cut) + " of " + std::to_string(whole.size()));
      ASSERT_LT(cut, whole.size());
      WriteFile(dir + "/" + d.file, whole.substr(0, cut));
      const RunResult converted = RunRgbconv(dir, {d.file, "out.rgb"});
      EXPECT_NE(converted.exit_status, 0);
      EXPECT_EQ(converted.err.rfind("rgbconv: " + d.file + ": ", 0), 0u) << converted.err;
      EXPECT_EQ(std::count(converted.err.begin(), converted.err.end(), '\n'), 1) << converted.err;
      struct stat facts {};
      EXPECT_NE(stat((dir + "/out.rgb").c_str(), &facts), 0);
      const RunResult viewed = RunViewerArgs(dir, {"-o", "out/", "-m", "all", d.file});
      EXPECT_EQ(viewed.exit_status, 1);
      EXPECT_EQ(std::count(viewed.err.begin(), viewed.err.end(), '\n'), 1) << viewed.err;
      EXPECT_NE(viewed.err.find(d.file + ": "), std::string::npos) << viewed.err;
      EXPECT_TRUE(Listing(dir + "/out").empty()) << "something was written";
    }
  }
}

// The screen of every format is the dialogue's screen of the RGB file
// `rgbconv --fit --pad` makes of the same file: both take one road,
// shrinking while decoding included (the JPEG and WebP are large enough for
// that).
TEST(PictureFormats, CommandLineScreensAreTheDialoguesOfTheFittedFile) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/big.ppm", SourcePpm(1400, 1000));
  const retroview::ModeFacts& mode = *retroview::FindMode("vga256");
  for (const char* file : {"big.gif", "big.bmp", "big.tif", "big.webp", "big.pcx", "big.heic", "big.jpg"}) {
    SCOPED_TRACE(file);
    Shell(dir, std::string("convert big.ppm ") + file);
    ASSERT_EQ(RunViewerArgs(dir, {"--colors", "popular", "-m", "vga256", "-o", "cli.png", file}).exit_status, 0);
    EXPECT_EQ(ReadFile(dir + "/cli.png"), DialogueScreen(dir, file, mode));
  }
}

}  // namespace
}  // namespace rgbconv_testing

namespace rgbconv_testing {
namespace {

// The RGB file rgbconv writes with `args`, as a picture.
RgbPicture Converted(const std::string& dir, std::vector<std::string> args) {
  args.push_back("fitted.rgb");
  const RunResult run = RunRgbconv(dir, args);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::string bytes = ReadFile(dir + "/fitted.rgb");
  RgbPicture picture;
  if (bytes.size() < 4) return picture;
  const auto header =
      retroview::DecodeRgbHeader({uint8_t(bytes[0]), uint8_t(bytes[1]), uint8_t(bytes[2]), uint8_t(bytes[3])});
  picture.width = header.width_px;
  picture.height = header.height_px;
  for (size_t at = 4; at + 3 <= bytes.size(); at += 3)
    picture.pixels.push_back({uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2])});
  return picture;
}

// A large JPEG or WebP is decoded at a half, a quarter or an eighth of its
// size where that leaves twice the fitted size, then fitted: the fitted
// picture stays within a mean of 1 and at most 32 (of 255) of the one fitted
// from the full decoding, and is not the same (the shrinking happens).
TEST(PictureFormats, ShrinkingWhileDecodingStaysCloseToFullDecoding) {
  const std::string dir = ScratchDir();
  Shell(dir,
        "convert -size 2600x1800 gradient:'#204080-#f0c060' \\( -size 2600x1800 pattern:checkerboard -blur 0x3 \\) "
        "-compose multiply -composite -swirl 120 big.ppm");
  Shell(dir, "cjpeg -quality 90 -outfile big.jpg big.ppm || convert big.ppm -quality 90 big.jpg");
  Shell(dir, "convert big.ppm -quality 90 big.webp");
  for (const char* file : {"big.jpg", "big.webp"}) {
    bool any_differs = false;
    for (const retroview::ScreenFacts& screen : retroview::kScreens) {
      SCOPED_TRACE(std::string(file) + " on " + std::string(screen.name));
      const RgbPicture shrunk = Converted(dir, {"--fit", std::string(screen.name), file});
      const RgbPicture full = Converted(dir, {"--full-decoding", "--fit", std::string(screen.name), file});
      ExpectClose(shrunk, full, 32, 1.0);
      any_differs = any_differs || shrunk.pixels != full.pixels;
    }
    EXPECT_TRUE(any_differs) << file << " was decoded at full size for every screen";
  }
}

}  // namespace
}  // namespace rgbconv_testing
