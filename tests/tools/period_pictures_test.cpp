// The period's own pictures through the built program: a picture of a
// screen's size (or a screen enlarged in whole blocks, or one whose stored
// aspect makes it 4:3) is that screen, shown pixel for pixel in a mode of
// its size; colours the adapter shows are kept exactly, a picture of no more
// colours than the palette gets the nearest of each, undithered; an indexed
// picture keeps its colour numbers; and every screen the program writes
// opens again as the same screen. Expected screens are worked out here from
// the pictures and the adapters' colours.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "format/modes.h"
#include "picture/decode.h"
#include "picture/input_stream.h"
#include "picture/stored_facts.h"
#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::FactsOf;
using retroview::FindMode;
using retroview::kModes;
using retroview::ModeFacts;
using retroview::Road;
using retroview::testing::IndexedPng;
using retroview::testing::ReadFile;
using retroview::testing::ReadIndexedPng;
using retroview::testing::Rgb;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// A 6-bit DAC level as the 8-bit value the exports widen it to.
uint8_t Widen(int level) { return uint8_t(level << 2 | level >> 4); }

// The EGA's four levels a channel.
uint8_t EgaLevel(int level) { return uint8_t(0x55 * level); }

// An EGA colour value (bits 5/4/3 a third of red/green/blue, 2/1/0 two thirds).
Rgb EgaValueRgb(int v) {
  const auto level = [v](int third, int two_thirds) {
    return EgaLevel(((v >> third) & 1) + 2 * ((v >> two_thirds) & 1));
  };
  return {level(5, 2), level(4, 1), level(3, 0)};
}

// A CGA monitor's RGBI colour: two thirds for a colour line, a third for the
// intensity, colour 6 brown.
Rgb Rgbi(int c) {
  const int i = (c >> 3) & 1;
  const auto level = [i](int bit) { return uint8_t(0xAA * bit + 0x55 * i); };
  Rgb rgb = {level((c >> 2) & 1), level((c >> 1) & 1), level(c & 1)};
  if (c == 6) rgb[1] = 0x55;
  return rgb;
}

// The nearest colour an adapter of these levels shows, channel by channel.
Rgb NearestDac(const Rgb& c) {
  Rgb out;
  for (int k = 0; k < 3; ++k) {
    int best = 0;
    for (int level = 0; level < 64; ++level)
      if (std::abs(Widen(level) - c[k]) < std::abs(Widen(best) - c[k])) best = level;
    out[k] = Widen(best);
  }
  return out;
}
Rgb NearestEga(const Rgb& c) {
  Rgb out;
  for (int k = 0; k < 3; ++k) {
    int best = 0;
    for (int level = 0; level < 4; ++level)
      if (std::abs(EgaLevel(level) - c[k]) < std::abs(EgaLevel(best) - c[k])) best = level;
    out[k] = EgaLevel(best);
  }
  return out;
}

bool UsesEga(const ModeFacts& mode) { return mode.name == "ega"; }
bool ChoosesPalette(const ModeFacts& mode) { return mode.road == Road::palette16 || mode.road == Road::palette256; }

// Colours every one of which the mode shows as it is: its fixed colours, or
// as many of the adapter's own as its palette holds.
std::vector<Rgb> ExactColors(const ModeFacts& mode) {
  std::vector<Rgb> colors;
  const std::string name(mode.name);
  if (name == "hercules" || name == "cga") return {{0, 0, 0}, {255, 255, 255}};
  if (name == "cga4") {
    for (int c : {0, 11, 13, 15}) colors.push_back(Rgbi(c));
  } else if (name == "cga4-alt-low") {
    for (int c : {0, 3, 4, 7}) colors.push_back(Rgbi(c));
  } else if (name == "ega320" || name == "ega640x200") {
    for (int c = 0; c < 16; ++c) colors.push_back(Rgbi(c));
  } else if (UsesEga(mode)) {
    for (int i = 0; i < 16; ++i) colors.push_back(EgaValueRgb(i * 37 % 64));
  } else {
    const int n = mode.road == Road::palette256 ? 200 : 16;
    for (int i = 0; i < n; ++i) colors.push_back({Widen(i % 64), Widen(i / 64 * 16 + i % 7), Widen(i * 13 % 64)});
  }
  return colors;
}

// As many colours as the mode's palette holds, hardly any of them the
// adapter's own; in a mode of fixed colours three (near black, white and
// light magenta), or with `more` 24, more than it shows.
std::vector<Rgb> InexactColors(const ModeFacts& mode, bool more) {
  if (!ChoosesPalette(mode) && !more) return {{20, 30, 10}, {200, 240, 230}, {230, 90, 240}};
  std::vector<Rgb> colors;
  const int n = mode.road == Road::palette256 ? 180 : more ? 24 : 12;
  for (int i = 0; i < n; ++i)
    colors.push_back({uint8_t((i * 53 + 17) & 255), uint8_t((i * 97 + 3) & 255), uint8_t((i * 29 + 101) & 255)});
  return colors;
}

// The colour number of screen pixel (x, y) in the test pictures: bands.
int Number(int x, int y, int n) { return (x / 5 + y / 3 * 7) % n; }

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> colors;  // the picture's colours
  int block = 1;            // each screen pixel a block of this many pixels across and down
  bool indexed = false;     // a palette PNG, its colour numbers the reverse of Number's
  bool phys = false;        // with the screen's pixel aspect stored
};

std::string PictureBytes(const Picture& picture) {
  const int n = int(picture.colors.size());
  PngFixture png;
  png.width = picture.width * picture.block;
  png.height = picture.height * picture.block;
  png.color_type = picture.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  if (picture.indexed)
    for (int i = 0; i < n; ++i) png.palette.push_back(picture.colors[size_t(n - 1 - i)]);
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const int number = Number(x / picture.block, y / picture.block, n);
      if (picture.indexed) {
        png.rows.push_back(uint8_t(n - 1 - number));
      } else {
        const Rgb& c = picture.colors[size_t(number)];
        png.rows.insert(png.rows.end(), c.begin(), c.end());
      }
    }
  if (picture.phys) {
    // 3W : 4H, the pixels a unit across and down on a 4:3 tube.
    png.phys_across = uint32_t(3 * picture.width);
    png.phys_down = uint32_t(4 * picture.height);
  }
  return PngBytes(png);
}

struct ExactnessCase {
  const char* mode;
  bool exact;  // the adapter's own colours, or others as many as the palette holds
  bool indexed;
  int block;
  bool phys;
  const char* dither;  // nullptr: the default
  bool more;           // inexact, more colours than the mode shows: dithered as any picture
};

// The nearest of a fixed palette's colours by squared distance, the lower on
// a tie.
Rgb NearestOf(const std::vector<Rgb>& palette, const Rgb& c) {
  const auto distance = [&c](const Rgb& p) {
    int sum = 0;
    for (int k = 0; k < 3; ++k) sum += (p[k] - c[k]) * (p[k] - c[k]);
    return sum;
  };
  Rgb best = palette[0];
  for (const Rgb& p : palette)
    if (distance(p) < distance(best)) best = p;
  return best;
}

// Every pixel shows its colour, or the nearest the adapter has, undithered;
// an indexed picture's colour numbers are the screen's where a palette is
// chosen for it.
TEST(PeriodPictures, ColoursTheAdapterShowsAreShownExactlyAndOthersAsTheNearest) {
  const ExactnessCase cases[] = {
      {"hercules", true, false, 1, false, nullptr, false},
      {"cga", true, true, 2, false, "diffusion", false},
      {"cga4", true, false, 1, true, nullptr, false},
      {"cga4-alt-low", true, true, 1, false, "none", false},
      {"ega320", true, true, 2, true, nullptr, false},
      {"ega640x200", true, false, 1, false, "diffusion", false},
      {"ega", true, false, 1, false, nullptr, false},
      {"ega", true, true, 3, false, "diffusion", false},
      {"ega", false, false, 1, true, nullptr, false},
      {"ega", false, true, 1, false, nullptr, false},
      {"vga", true, true, 1, false, nullptr, false},
      {"vga", false, false, 2, false, "none", false},
      {"vga256", true, false, 1, false, nullptr, false},
      {"vga256", true, true, 5, true, nullptr, false},
      {"vga256", false, true, 1, false, "diffusion", false},
      {"vga256", false, false, 1, true, nullptr, false},
      {"svga", true, true, 1, false, nullptr, false},
      {"svga", false, false, 1, false, nullptr, false},
      {"cga4", false, false, 1, false, nullptr, false},
      {"cga4", false, true, 2, true, "diffusion", false},
      {"ega640x200", false, false, 1, false, "ordered", false},
      {"cga4", false, false, 1, false, nullptr, true},
      {"ega320", false, false, 1, false, "diffusion", true},
  };
  const std::string dir = ScratchDir();
  for (const ExactnessCase& c : cases) {
    const ModeFacts& mode = *FindMode(c.mode);
    const auto& screen = FactsOf(mode.screen);
    SCOPED_TRACE(std::string(c.mode) +
                 (c.exact  ? " exact"
                  : c.more ? " more"
                           : " inexact") +
                 (c.indexed ? " indexed" : "") + " blocks " + std::to_string(c.block) + (c.phys ? " pHYs" : "") + " " +
                 (c.dither ? c.dither : ""));
    Picture picture{screen.width_px, screen.height_px, c.exact ? ExactColors(mode) : InexactColors(mode, c.more),
                    c.block,         c.indexed,        c.phys};
    WriteFile(dir + "/pic.png", PictureBytes(picture));
    std::vector<std::string> args = {"-m", c.mode, "-o", "screen.png", "pic.png"};
    if (c.dither != nullptr) args.insert(args.begin(), {"--dither", c.dither});
    const auto run = RunViewerArgs(dir, args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const IndexedPng png = ReadIndexedPng(dir + "/screen.png");
    ASSERT_EQ(png.width, screen.width_px);
    ASSERT_EQ(png.height, screen.height_px);
    const int n = int(picture.colors.size());
    int wrong_colors = 0, wrong_numbers = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const int number = Number(x, y, n);
        const Rgb& own = picture.colors[size_t(number)];
        const Rgb expected = c.exact                 ? own
                             : !ChoosesPalette(mode) ? NearestOf(ExactColors(mode), own)
                             : UsesEga(mode)         ? NearestEga(own)
                                                     : NearestDac(own);
        wrong_colors += png.color_at(x, y) != expected;
        if (c.indexed && ChoosesPalette(mode)) wrong_numbers += png.at(x, y) != n - 1 - number;
      }
    if (c.more) {
      // Dithered: many a pixel is not the nearest colour of its own.
      EXPECT_GT(wrong_colors, png.width * png.height / 20);
    } else {
      EXPECT_EQ(wrong_colors, 0);
    }
    EXPECT_EQ(wrong_numbers, 0);
  }
}

// Where the black bars are says which shape the picture was taken with: a
// 4:3 screen fills the screen of another mode, a 16:10 picture of square
// pixels leaves bars above and below on a 4:3 one.
TEST(PeriodPictures, TheShapeIsAScreensWhereThePictureSaysSoAndTheOptionOverrides) {
  const std::string dir = ScratchDir();
  const struct {
    int width, height;
    bool phys;  // the pixel aspect of a 640x400 screen, 5:6
    const char* pixels;
    bool fills;
  } cases[] = {
      {320, 200, false, nullptr, true}, {320, 200, false, "square", false}, {640, 400, false, nullptr, false},
      {640, 400, true, nullptr, true},  {640, 400, true, "square", false},  {640, 400, false, "screen", true},
      {720, 348, false, nullptr, true}, {720, 348, false, "auto", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.phys ? " pHYs" : "") + " " +
                 (c.pixels ? c.pixels : ""));
    PngFixture png;
    png.width = c.width;
    png.height = c.height;
    png.color_type = PNG_COLOR_TYPE_RGB;
    png.rows = Pattern(c.width, c.height, 30);
    if (c.phys) {
      png.phys_across = 6;
      png.phys_down = 5;
    }
    WriteFile(dir + "/pic.png", PngBytes(png));
    std::vector<std::string> args = {"-m", "vga", "-o", "screen.png", "pic.png"};
    if (c.pixels != nullptr) args.insert(args.begin(), {"--pixels", c.pixels});
    const auto run = RunViewerArgs(dir, args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const IndexedPng screen = ReadIndexedPng(dir + "/screen.png");
    EXPECT_EQ(screen.color_at(0, 0) != (Rgb{0, 0, 0}), c.fills);
    EXPECT_NE(screen.color_at(320, 240), (Rgb{0, 0, 0}));
  }
  // rgbconv --fit takes the same rule: a screen fills the other screen.
  const auto fit = RunRgbconv(dir, {"--fit", "ega", "pic.png", "fit.rgb"});
  ASSERT_EQ(fit.exit_status, 0) << fit.err;
  const RgbPicture fitted = ParseRgbFile(ReadFile(dir + "/fit.rgb"));
  EXPECT_EQ(fitted.width, 640);
  EXPECT_EQ(fitted.height, 350);
  const auto square = RunRgbconv(dir, {"--fit", "ega", "--pixels", "square", "pic.png", "fit.rgb"});
  ASSERT_EQ(square.exit_status, 0) << square.err;
  EXPECT_LT(ParseRgbFile(ReadFile(dir + "/fit.rgb")).height, 350);
}

// The page hands the core pixels the browser decoded; what the file said
// beside them is read from its headers alone, and must be what the
// decoders' own reading says.
TEST(PeriodPictures, TheHeadersAloneSayWhatTheDecodersSay) {
  const std::string dir = ScratchDir();
  Picture indexed{12, 10, ExactColors(*FindMode("vga")), 1, true, true};
  Picture plain{12, 10, ExactColors(*FindMode("ega")), 1, false, false};
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  const auto gif = retroview::testing::RunProgram(
      "/bin/sh", {"-c", "convert -size 5x3 xc:red xc:blue +append -transparent blue picture.gif"}, options);
  ASSERT_EQ(gif.exit_status, 0) << gif.err;
  for (const std::string& bytes : {PictureBytes(indexed), PictureBytes(plain), ReadFile(dir + "/picture.gif")}) {
    const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    retroview::PictureStream stream;
    retroview::OpenPictureStream(file, stream);
    const auto decoder = retroview::OpenPicture(stream);
    const retroview::StoredFacts facts = retroview::StoredFactsOf(file);
    EXPECT_EQ(facts.color_numbers, decoder->color_numbers);
    EXPECT_EQ(facts.pixel_shape, decoder->pixel_shape);
  }
}

// The ways a screen is written, each opened again in its mode with the same
// options: what comes out is the very same file.
struct WrittenForm {
  const char* name;
  const char* file;
  std::vector<std::string> options;
};

void ExpectEveryModeOpensAgainAsItsScreen(const WrittenForm& form) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/photo.png", RgbPngBytes(300, 220, Pattern(300, 220)));
  for (const ModeFacts& mode : kModes) {
    // The stripe modes show one channel a column by design: their screens
    // are no picture of the photo's colours.
    if (mode.name.ends_with("-stripes")) continue;
    SCOPED_TRACE(std::string(mode.name) + " " + form.name);
    const auto write = [&](const std::string& from, const std::string& to) {
      std::vector<std::string> args = form.options;
      args.insert(args.end(), {"-m", std::string(mode.name), "-o", to, from});
      const auto run = RunViewerArgs(dir, args);
      EXPECT_EQ(run.exit_status, 0) << run.err;
      return ReadFile(dir + "/" + to);
    };
    const std::string first = write("photo.png", std::string("first.") + form.file);
    const std::string again = write(std::string("first.") + form.file, std::string("again.") + form.file);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == again);
  }
}

TEST(PeriodRoundTrip, TheIndexedPngOpensAgainAsTheSameScreen) {
  ExpectEveryModeOpensAgainAsItsScreen({"png", "png", {}});
}
TEST(PeriodRoundTrip, TheEnlargedPngOpensAgainAsTheSameScreen) {
  ExpectEveryModeOpensAgainAsItsScreen({"--scale 2", "png", {"--scale", "2"}});
}
TEST(PeriodRoundTrip, ThePcxOpensAgainAsTheSameScreen) { ExpectEveryModeOpensAgainAsItsScreen({"pcx", "pcx", {}}); }
TEST(PeriodRoundTrip, TheGifOpensAgainAsTheSameScreen) { ExpectEveryModeOpensAgainAsItsScreen({"gif", "gif", {}}); }

// The video-memory files, opened again by naming the set's first file: the
// set written from that screen holds the very same files.
TEST(PeriodRoundTrip, TheVideoMemoryFilesOpenAgainAsTheSameScreen) {
  namespace fs = std::filesystem;
  const std::string dir = ScratchDir();
  WriteFile(dir + "/photo.png", RgbPngBytes(300, 220, Pattern(300, 220, 80)));
  for (const ModeFacts& mode : kModes) {
    if (mode.name.ends_with("-stripes")) continue;
    SCOPED_TRACE(mode.name);
    const std::string name(mode.name);
    fs::remove_all(dir + "/first");
    fs::remove_all(dir + "/again");
    const auto write = [&](const std::string& from, const std::string& to) {
      const auto run = RunViewerArgs(dir, {"--format", "vram", "-m", name, "-o", to + "/", from});
      EXPECT_EQ(run.exit_status, 0) << run.err;
    };
    write("photo.png", "first");
    std::vector<std::string> suffixes;  // of the set's files, after "photo.MODE"
    std::string first_file;
    for (const auto& entry : fs::directory_iterator(dir + "/first")) {
      const std::string file = entry.path().filename().string();
      suffixes.push_back(file.substr(("photo." + name).size()));
      for (const char* first : {".vram.bsv", ".plane0.bsv", ".bank0a.bsv"})
        if (suffixes.back() == first) first_file = file;
    }
    ASSERT_FALSE(first_file.empty());
    write("first/" + first_file, "again");
    // The set is named as its first file without that file's suffix.
    for (const std::string& suffix : suffixes)
      EXPECT_TRUE(ReadFile(dir + "/first/photo." + name + suffix) ==
                  ReadFile(dir + "/again/photo." + name + "." + name + suffix))
          << suffix;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/again"), fs::directory_iterator()),
              ptrdiff_t(suffixes.size()));
  }
}

// The screenshot of the command line without a window.
TEST(PeriodRoundTrip, TheScreenshotOpensAgainAsTheSameScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/photo.png", RgbPngBytes(300, 220, Pattern(300, 220, 40)));
  for (const ModeFacts& mode : kModes) {
    if (mode.name.ends_with("-stripes")) continue;
    SCOPED_TRACE(mode.name);
    const std::string first = HeadlessScreen(dir, "photo.png", mode);
    WriteFile(dir + "/first.png", first);
    EXPECT_TRUE(HeadlessScreen(dir, "first.png", mode) == first);
  }
}

}  // namespace
}  // namespace rgbconv_testing
