// Whole runs of the direct road: dialogue, transcript, exit code and the
// screenshot, checked pixel by pixel against the dither and stripe rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"
#include "support/screen_compare.h"
#include "support/screen_rules.h"

namespace retroview::testing {
namespace {

// Selects the palette and the colour numbers a screen is checked against: two entries at 1 bit a
// pixel for mono, sixteen at 4 bits for stripes.
enum class Drawing { mono, stripes };

struct ScreenCase {
  const char* name;
  // A std::string rather than a C string, because an extended key begins with a NUL byte.
  std::string keys;     // what follows the name line
  const char* adapter;  // RETROVIEW_ADAPTER, nullptr: unset
  int width, height;
  Drawing drawing;
  // The PNG pHYs pair. With unit 0 it is only a ratio, and the values fit a 4:3 screen: for
  // 720x348, 720/4 : 348/3 = 180 : 116 = 45 : 29.
  uint32_t phys_x, phys_y;
};
// A failure names the case, not the bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// Neither side is a multiple of 8, so the picture ends inside a dither block. Both are smaller
// than the smallest screen here, 640x200, so each mode's untouched background is checked as well.
constexpr int kPictureWidth = 53, kPictureHeight = 27;

// Width and height are those of the part that should be visible, not of the file: callers pass the
// screen's edge for a picture that is cut, and the complete rows for a short one.
ExpectedColorNumber ExpectedScreen(Drawing drawing, const PixelRule& rule, int width, int height) {
  // Captures by value, since the returned rule is called after this function's arguments are gone.
  return [=](int x, int y) -> int {
    // Outside the picture colour 0 is expected, so a row or column drawn too far fails the
    // comparison; the picture's own rule is not asked there.
    if (x >= width || y >= height) return 0;
    return drawing == Drawing::mono ? (MonoLit(x, y, rule(x, y)) ? 1 : 0) : StripeEntry(x, y, rule(x, y));
  };
}

// A failed ASSERT leaves only this helper, and the calling test goes on with its other checks. The
// size is asserted first because the entries are then read by index.
void ExpectScreenPalette(const IndexedPng& shot, Drawing drawing) {
  if (drawing == Drawing::mono) {
    ASSERT_EQ(shot.palette.size(), 2u);
    EXPECT_EQ(shot.palette[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(shot.palette[1], (Rgb{255, 255, 255}));
    EXPECT_EQ(shot.bit_depth, 1);
  } else {
    ASSERT_EQ(shot.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(shot.palette[i], StripeEntryRgb(i)) << "entry " << i;
    EXPECT_EQ(shot.bit_depth, 4);
  }
}

class ModeTable : public ::testing::TestWithParam<ScreenCase> {};

// The transcript is the same for each key, so the choice of mode shows only in the screenshot: its
// size, palette, pixel aspect and the dithered picture.
TEST_P(ModeTable, DrawsThePictureByTheModesRule) {
  const ScreenCase& c = GetParam();
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(kPictureWidth, kPictureHeight, Varied));
  std::map<std::string, std::optional<std::string>> env;
  // Set only for a case that names an adapter, so that the others run with the program's own
  // default, the VGA.
  if (c.adapter != nullptr) env["RETROVIEW_ADAPTER"] = c.adapter;
  const RunResult run = RunDialogue(dir, "pic.rgb\n" + c.keys + "\n", env);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, MenuTranscript());
  EXPECT_EQ(run.err, "");
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  ASSERT_EQ(shot.width, c.width);
  ASSERT_EQ(shot.height, c.height);
  ExpectScreenPalette(shot, c.drawing);
  EXPECT_TRUE(shot.has_phys);
  EXPECT_EQ(shot.phys_unit, 0);
  EXPECT_EQ(shot.phys_x, c.phys_x);
  EXPECT_EQ(shot.phys_y, c.phys_y);
  EXPECT_TRUE(ScreenMatches(shot, ExpectedScreen(c.drawing, Varied, kPictureWidth, kPictureHeight), dir));
}

// Keys 1, 2, 4 and 6 pick a mode outright; the other plain keys leave it to detection, hence the
// varied adapters. In the Alt cases the NUL and the second code are separate literals, because
// "\01" would be read as one octal escape, and the length 2 keeps the NUL from ending the string.
INSTANTIATE_TEST_SUITE_P(
    Keys, ModeTable,
    ::testing::Values(ScreenCase{"Key1Hercules", "1", nullptr, 720, 348, Drawing::mono, 45, 29},
                      ScreenCase{"Key2Cga", "2", nullptr, 640, 200, Drawing::mono, 12, 5},
                      ScreenCase{"Key4EgaStripes", "4", nullptr, 640, 350, Drawing::stripes, 48, 35},
                      ScreenCase{"Key6VgaStripes", "6", nullptr, 640, 480, Drawing::stripes, 1, 1},
                      // Any other key detects the adapter the machine has.
                      ScreenCase{"DetectVgaByDefault", "x", nullptr, 640, 480, Drawing::stripes, 1, 1},
                      ScreenCase{"DetectVga", " ", "vga", 640, 480, Drawing::stripes, 1, 1},
                      ScreenCase{"DetectEga", "\x1b", "ega", 640, 350, Drawing::stripes, 48, 35},
                      ScreenCase{"DetectCga", "8", "cga", 640, 200, Drawing::mono, 12, 5},
                      ScreenCase{"DetectHercules", "\n", "hercules", 720, 348, Drawing::mono, 45, 29},
                      // Menu keys choose their mode on any adapter.
                      ScreenCase{"Key1OnCgaMachine", "1", "cga", 720, 348, Drawing::mono, 45, 29},
                      // An extended key counts by its second code: Alt+N is "1", Alt+M "2",
                      // a function key detects.
                      ScreenCase{"AltN",
                                 std::string("\0"
                                             "1",
                                             2),
                                 nullptr, 720, 348, Drawing::mono, 45, 29},
                      ScreenCase{"AltM",
                                 std::string("\0"
                                             "2",
                                             2),
                                 nullptr, 640, 200, Drawing::mono, 12, 5},
                      ScreenCase{"F1Detects",
                                 std::string("\0"
                                             ";",
                                             2),
                                 "cga", 640, 200, Drawing::mono, 12, 5}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DirectRoad, NoAdapterDrawsNothingReadsTheFileAndWaits) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(kPictureWidth, kPictureHeight, Varied));
  // The key x asks for detection, which finds no adapter; this must still end with status 0 and no
  // message.
  const RunResult run = RunDialogue(dir, "pic.rgb\nx\n", {{"RETROVIEW_ADAPTER", "none"}});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, MenuTranscript());
  EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));  // graphics never entered

  // The file is still read to its last row: a short one fails.
  WriteFile(dir + "/short.rgb", RgbFileBytes(4, 3, Varied, 2));
  // The header promises three rows and the file holds two. Error 100 on the third shows that the
  // rows are read even though there is no screen to draw them on.
  const RunResult short_run = RunDialogue(dir, "short.rgb\nx\n", {{"RETROVIEW_ADAPTER", "none"}});
  EXPECT_EQ(short_run.exit_status, 100);
  EXPECT_EQ(short_run.out, MenuTranscript() + "Runtime error 100 at 0001:0030.\n");
}

// Solid colours in 8-pixel bands: each lights exactly its luminance's number
// of pixels in every aligned 8x8 block.
TEST(DirectRoad, MonoLightsLuminanceManyPixelsPerBlock) {
  struct Band {
    std::array<uint8_t, 3> rgb;
    // The counts agree with (0.299 R + 0.587 G + 0.114 B) / 4, rounded down: red 255 gives 76.2 /
    // 4 = 19, red 14 gives 4.19 / 4 = 1, and red 13 gives 3.89 / 4 = 0.
    int lit_per_block;
  };
  const Band bands[] = {{{0, 0, 0}, 0},        {{13, 0, 0}, 0},   {{14, 0, 0}, 1},   {{255, 255, 255}, 63},
                        {{128, 128, 128}, 32}, {{255, 0, 0}, 19}, {{0, 255, 0}, 37}, {{0, 0, 255}, 7}};
  const int count = static_cast<int>(std::size(bands));
  const std::string dir = ScratchDir();
  // Bands 8 pixels wide and 16 high line up with the dither's grid, so each band covers exactly
  // two whole blocks, one above the other.
  WriteFile(dir + "/bands.rgb",
            RgbFileBytes(static_cast<int16_t>(8 * count), 16, [&](int x, int) { return bands[x / 8].rgb; }));
  const RunResult run = RunDialogue(dir, "bands.rgb\n2\n\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  for (int band = 0; band < count; ++band)
    for (int block_y = 0; block_y < 16; block_y += 8) {
      // Mono colour numbers are 0 and 1, so their sum is the number of lit pixels.
      int lit = 0;
      for (int y = block_y; y < block_y + 8; ++y)
        for (int x = 8 * band; x < 8 * band + 8; ++x) lit += shot.at(x, y);
      EXPECT_EQ(lit, bands[band].lit_per_block) << "band " << band;
    }
  // Red 14 lights only threshold 0; white all but threshold 63 at x = 7 mod 8, y = 0 mod 8.
  EXPECT_EQ(shot.at(16, 0), 1);
  // Band 2, red 14, starts at x = 16 and band 3, white, at x = 24; 24 + 7 is therefore the last
  // column of a white block.
  EXPECT_EQ(shot.at(16, 1), 0);
  EXPECT_EQ(shot.at(24 + 7, 0), 0);
  EXPECT_EQ(shot.at(24 + 7, 1), 1);
}

TEST(DirectRoad, StripeLevelsOfTheComponentValues) {
  // One colour per 24x8 block, all three channels the same value: each
  // channel's 64 pixels of the block take level q + 1 at exactly f of them
  // and level q at the others, q being the value's whole steps of 52.
  struct Value {
    // The value v is 52 q plus a rest, and f agrees with rest * 64 / 52 rounded down. For 255, q
    // is 4 and the rest 47; 47 * 64 / 52 = 57.8, so 57 pixels take level 5 and the other 7 level
    // 4.
    int v, q, f;
  };
  // Pairs such as 51 and 52 or 103 and 104 stand on both sides of a step: just below it 62 pixels
  // are raised, and on it none, the whole block having moved to the next level.
  const Value values[] = {{0, 0, 0},   {1, 0, 1},   {51, 0, 62}, {52, 1, 0},  {103, 1, 62},
                          {104, 2, 0}, {156, 3, 0}, {208, 4, 0}, {255, 4, 57}};
  const int count = static_cast<int>(std::size(values));
  const std::string dir = ScratchDir();
  // 24 is the least common multiple of the 3 stripe columns and the 8 dither columns, so a block
  // holds each pairing of channel and dither column once per row.
  WriteFile(dir + "/levels.rgb", RgbFileBytes(static_cast<int16_t>(24 * count), 8, [&](int x, int) {
              const auto v = static_cast<uint8_t>(values[x / 24].v);
              return std::array<uint8_t, 3>{v, v, v};
            }));
  const RunResult run = RunDialogue(dir, "levels.rgb\n6\n\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
  for (int i = 0; i < count; ++i) {
    const auto [v, q, f] = values[i];
    for (int channel = 0; channel < 3; ++channel) {
      const int raised_entry = StripeEntryOfLevel(channel, q + 1), level_entry = StripeEntryOfLevel(channel, q);
      int raised = 0, other = 0;
      // Every third column belongs to one channel. Its 8 columns in a block fall on all 8 dither
      // columns, since 3 and 8 share no factor, and over 8 rows that makes the 64 pixels counted
      // below.
      for (int y = 0; y < 8; ++y)
        for (int x = 24 * i + channel; x < 24 * i + 24; x += 3) {
          raised += shot.at(x, y) == raised_entry;
          other += shot.at(x, y) == level_entry;
        }
      EXPECT_EQ(raised, f) << "value " << v << " channel " << channel;
      // The raised count alone would miss a pixel showing some third entry; the sum of 64 rules
      // that out.
      EXPECT_EQ(raised + other, 64) << "value " << v << " channel " << channel;
    }
  }
}

TEST(DirectRoad, PictureWiderThanTheScreenIsCutAtTheEdge) {
  // Widths above the DOS row buffer's 800 are read and drawn in full; the
  // screen drops what lies beyond it.
  const std::string dir = ScratchDir();
  WriteFile(dir + "/wide.rgb", RgbFileBytes(1000, 3, Varied));
  // Both drawing rules run on the same file and write the same shot.png, so the exit status is
  // asserted before the screenshot is read.
  for (const auto& [key, drawing, width] :
       {std::tuple{"1", Drawing::mono, 720}, std::tuple{"6", Drawing::stripes, 640}}) {
    const RunResult run = RunDialogue(dir, std::string("wide.rgb\n") + key + "\n");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const IndexedPng shot = ReadIndexedPng(dir + "/shot.png");
    ASSERT_EQ(shot.width, width);
    // Rows from 3 down are expected to be blank, so columns past the edge, 280 of them on the
    // 720-pixel screen, must not wrap round into later rows.
    EXPECT_TRUE(ScreenMatches(shot, ExpectedScreen(drawing, Varied, width, 3), dir)) << "key " << key;
  }
}

TEST(DirectRoad, PictureTallerThanTheScreenIsCutAtTheBottom) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/tall.rgb", RgbFileBytes(9, 500, Varied));
  const RunResult run = RunDialogue(dir, "tall.rgb\n2\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Of the 500 rows the first 200 fill the screen; the other 300 must neither overwrite them nor
  // make the run fail.
  EXPECT_TRUE(ScreenMatches(ReadIndexedPng(dir + "/shot.png"), ExpectedScreen(Drawing::mono, Varied, 9, 200), dir));
}

// Sets the size the header claims against the pixels the file really holds, so that the two can
// disagree.
struct HeaderCase {
  const char* name;
  // Signed 16-bit, as the header stores them, so negative sizes can be written too.
  int16_t width, height;
  int rows_written, pixels_per_row;
  int exit_status;
  std::string tail;  // what follows the menu transcript
  // The part of the screen that must show the picture; everything else must be 0.
  int drawn_width, drawn_height;
};
// GoogleTest finds this through the argument's type, so it has to stay in the struct's namespace.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

// A separate fixture, because a TestWithParam class is bound to one parameter type.
class HeaderEdges : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderEdges, RowsAndColumnsFollowTheHeader) {
  const HeaderCase& c = GetParam();
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(c.width, c.height, Varied, c.rows_written, c.pixels_per_row));
  const RunResult run = RunDialogue(dir, "pic.rgb\n1\n\n");
  EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
  EXPECT_EQ(run.out, MenuTranscript() + c.tail);
  // Graphics was entered before the header was read, so there is always a
  // screen, with exactly the complete rows on it.
  EXPECT_TRUE(ScreenMatches(ReadIndexedPng(dir + "/shot.png"),
                            ExpectedScreen(Drawing::mono, Varied, c.drawn_width, c.drawn_height), dir));
}

// The header decides how much is read: TrailingBytesIgnored holds 6 rows but draws the 4 it
// claims. Sizes of zero or below end normally with a blank screen, and only a missing row gives
// error 100.
INSTANTIATE_TEST_SUITE_P(Files, HeaderEdges,
                         ::testing::Values(
                             // Width 0: rows of no bytes; the pixel bytes after the header are never read.
                             HeaderCase{"WidthZero", 0, 5, 4, 8, 0, "", 0, 0},
                             HeaderCase{"HeightZero", 8, 0, 0, 8, 0, "", 0, 0},
                             HeaderCase{"NegativeHeight", 8, -5, 0, 8, 0, "", 0, 0},
                             // A negative width gives rows of no pixels, not a wrapped byte count.
                             HeaderCase{"NegativeWidth", -3, 4, 0, 0, 0, "", 0, 0},
                             HeaderCase{"TrailingBytesIgnored", 8, 4, 6, 8, 0, "", 8, 4},
                             // A short file: the complete rows are drawn, then error 100 in graphics.
                             HeaderCase{"ShortRow", 8, 6, 3, 8, 100, "Runtime error 100 at 0001:0030.\n", 8, 3},
                             HeaderCase{"NoRows", 8, 6, 0, 8, 100, "Runtime error 100 at 0001:0030.\n", 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DirectRoad, HeaderShorterThanFourBytes) {
  const std::string dir = ScratchDir();
  // Zero rows leave just the header, which the loop cuts to 0, 1, 2 and 3 bytes.
  const std::string header = RgbFileBytes(5, 5, Varied, 0);
  for (size_t size = 0; size < 4; ++size) {
    WriteFile(dir + "/tiny.rgb", header.substr(0, size));
    const RunResult run = RunDialogue(dir, "tiny.rgb\n1\n");
    EXPECT_EQ(run.exit_status, 100) << size;
    // The header is read as two 2-byte fields and the address tells which read failed: 0 or 1
    // bytes stop at the first, 2 or 3 at the second. Half a field counts as missing.
    EXPECT_EQ(run.out,
              MenuTranscript() + (size < 2 ? "Runtime error 100 at 0001:0020.\n" : "Runtime error 100 at 0001:0024.\n"))
        << size;
  }
}

TEST(DirectRoad, PartialRowIsNotDrawn) {
  // Three and a half rows: the half row never reaches the screen.
  const std::string dir = ScratchDir();
  std::string bytes = RgbFileBytes(8, 6, Varied, 4);
  // A row is 8 pixels of 3 bytes, 24 in all, so dropping 12 bytes halves the fourth row.
  bytes.resize(bytes.size() - 12);
  WriteFile(dir + "/half.rgb", bytes);
  const RunResult run = RunDialogue(dir, "half.rgb\n2\n");
  EXPECT_EQ(run.exit_status, 100);
  EXPECT_TRUE(ScreenMatches(ReadIndexedPng(dir + "/shot.png"), ExpectedScreen(Drawing::mono, Varied, 8, 3), dir));
}

TEST(DirectRoad, StoredHeight32768ReadsAs32768Rows) {
  // -32768 - 1 wraps to 32767 in 16 bits, so the loop runs 32768 times.
  const std::string dir = ScratchDir();
  // The header holds -32768 while 32768 real rows follow, just as many as the wrapped loop asks
  // for; the run must end without an error.
  WriteFile(dir + "/wrap.rgb", RgbFileBytes(2, -32768, Varied, 32768, 2));
  const RunResult run = RunDialogue(dir, "wrap.rgb\n1\n");
  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_TRUE(ScreenMatches(ReadIndexedPng(dir + "/shot.png"), ExpectedScreen(Drawing::mono, Varied, 2, 348), dir));

  // One row fewer must fail. Together with the run above this pins the count at exactly 32768,
  // which the screen's 348 rows could not show.
  WriteFile(dir + "/wrap.rgb", RgbFileBytes(2, -32768, Varied, 32767, 2));
  EXPECT_EQ(RunDialogue(dir, "wrap.rgb\n1\n").exit_status, 100);
}

TEST(DirectRoad, FileThatCannotBeOpenedIsReportedUnderTheMenu) {
  const std::string dir = ScratchDir();
  // POSIX lets a directory be opened for reading and fails only at the read, so this name checks
  // that a directory is still reported as a file that cannot be loaded.
  std::filesystem::create_directory(dir + "/folder");
  for (const std::string name : {"missing.rgb", "folder", "nodir/pic.rgb", " pic.rgb"}) {
    SCOPED_TRACE(name);
    // The file exists under the name without the blank, so trimming the typed name would open it
    // and the expected message would be absent.
    if (name == " pic.rgb") WriteFile(dir + "/pic.rgb", RgbFileBytes(2, 2, Varied));  // blanks are kept
    const RunResult run = RunDialogue(dir, name + "\n6\n\n");
    EXPECT_EQ(run.exit_status, 0);
    // The message repeats the name as typed, leading blank included, and comes after the complete
    // menu; the exit status stays 0.
    EXPECT_EQ(run.out, MenuTranscript() + "Das File " + name + " existiert nicht oder kann nicht geladen werden !\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
  }
}

TEST(DirectRoad, ReadOnlyFileOpensAndShows) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/ro.rgb", RgbFileBytes(kPictureWidth, kPictureHeight, Varied));
  // With mode 0444 an ordinary user's open for writing is refused, so the picture has to be
  // reached by opening it for reading alone. Root is not held to the mode.
  ASSERT_EQ(chmod((dir + "/ro.rgb").c_str(), 0444), 0);
  const RunResult run = RunDialogue(dir, "ro.rgb\n2\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(ScreenMatches(ReadIndexedPng(dir + "/shot.png"),
                            ExpectedScreen(Drawing::mono, Varied, kPictureWidth, kPictureHeight), dir));
}

TEST(DirectRoad, LongNameOpensItsFirst65Characters) {
  const std::string dir = ScratchDir();
  // 61 + 4 = 65 characters, so the name on disk ends exactly at the cut. The rest of the typed
  // line must be dropped, or its first character would be taken for the menu key.
  const std::string name65 = std::string(61, 'n') + ".rgb";
  WriteFile(dir + "/" + name65, RgbFileBytes(kPictureWidth, kPictureHeight, Varied));
  const RunResult run = RunDialogue(dir, name65 + "-and-more\n2\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, MenuTranscript());
  EXPECT_TRUE(ScreenMatches(ReadIndexedPng(dir + "/shot.png"),
                            ExpectedScreen(Drawing::mono, Varied, kPictureWidth, kPictureHeight), dir));
}

TEST(DirectRoad, EmptyNameReadsThePictureFromStandardInput) {
  const std::string dir = ScratchDir();
  // No newline stands between the key and the picture, since it would count as the picture's first
  // byte and shift the header.
  const RunResult run = RunDialogue(dir, "\n1" + RgbFileBytes(kPictureWidth, kPictureHeight, Varied));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, MenuTranscript());
  EXPECT_TRUE(ScreenMatches(ReadIndexedPng(dir + "/shot.png"),
                            ExpectedScreen(Drawing::mono, Varied, kPictureWidth, kPictureHeight), dir));
}

TEST(MachineSettings, UnknownValueIsReportedAndTheDefaultKept) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(4, 4, Varied));
  const RunResult run = RunDialogue(dir, "pic.rgb\nx\n", {{"RETROVIEW_ADAPTER", "tandy"}, {"RETROVIEW_MONITOR", ""}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, MenuTranscript());
  // Exactly one line: the unknown adapter is reported, while the empty monitor setting passes
  // without a message.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("RETROVIEW_ADAPTER"), std::string::npos) << run.err;
  EXPECT_EQ(ReadIndexedPng(dir + "/shot.png").width, 640);  // detected as the default VGA
}

// The window's scaling is read like the other settings; without a window it
// changes nothing else.
TEST(MachineSettings, ScalingIsReadAsTheOthersAre) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(4, 4, Varied));
  const RunResult unknown = RunDialogue(dir, "pic.rgb\nx\n", {{"RETROVIEW_SCALING", "smooth"}});
  EXPECT_EQ(unknown.exit_status, 0);
  EXPECT_EQ(unknown.out, MenuTranscript());
  EXPECT_EQ(unknown.err, "retroview: RETROVIEW_SCALING=smooth is not known (sharp, integer); using sharp\n");
  // An empty value is accepted as quietly as the two known names.
  for (const char* known : {"sharp", "integer", ""}) {
    const RunResult run = RunDialogue(dir, "pic.rgb\nx\n", {{"RETROVIEW_SCALING", known}});
    EXPECT_EQ(run.out, MenuTranscript()) << known;
    EXPECT_EQ(run.err, "") << known;
  }
}

TEST(MachineSettings, FailedScreenshotIsReportedAndLeavesTheExitStatus) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.rgb", RgbFileBytes(4, 4, Varied));
  // The target's directory does not exist, so the screenshot cannot be written although the
  // picture was shown.
  const RunResult run = RunDialogue(dir, "pic.rgb\n1\n", {{"RETROVIEW_SCREENSHOT", dir + "/no/such/dir/shot.png"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, MenuTranscript());
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename(), "pic.rgb");  // no temporary left behind
}

}  // namespace
}  // namespace retroview::testing
