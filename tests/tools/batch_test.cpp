// Writing screens as files with -o: every file byte for byte the dialogue's
// screenshot of the same picture converted by rgbconv, the output plan's
// errors before any work, bad pictures among good ones, and the rules for
// files that exist.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/external_reader.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "support/sanitizers.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::RunOptions;
using retroview::testing::RunProgram;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

TEST(Batch, EveryModeOfEveryPictureIsTheDialoguesScreenshot) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/wide.png", RgbPngBytes(90, 31, Pattern(90, 31, 0)));
  WriteFile(dir + "/tall.jpg", JpegBytes({.width = 33, .height = 70, .samples = Pattern(33, 70, 40)}));
  for (const char* jobs : {"1", "3"}) {
    std::filesystem::remove_all(dir + "/out");
    const auto run =
        RunViewerArgs(dir, {"--colors", "popular", "-o", "out/", "-m", "all", "-j", jobs, "wide.png", "tall.jpg"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");  // no progress line: standard error is no terminal
    EXPECT_EQ(Listing(dir + "/out").size(), 2 * retroview::kModes.size());
  }
  for (const char* picture : {"wide", "tall"})
    for (const retroview::ModeFacts& mode : retroview::kModes) {
      const std::string file = std::string(picture) + "." + std::string(mode.name) + ".png";
      SCOPED_TRACE(file);
      const std::string source = std::string(picture) + (std::string(picture) == "wide" ? ".png" : ".jpg");
      // The menu's modes as the dialogue draws them; the others as the
      // command line draws them into its screenshot.
      EXPECT_TRUE(ReadFile(dir + "/out/" + file) == (mode.key != 0
                                                         ? DialogueScreen(dir, source, mode)
                                                         : HeadlessScreen(dir, source, mode, {"--colors", "popular"})));
    }
}

// Modes and palette files as lists, and given again: each listed mode
// written once, with a palette file of each kind beside it, the same bytes
// as the mode written alone.
TEST(Batch, ListsOfModesAndPalettesWriteEachOnce) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(40, 30, Pattern(40, 30, 9)));
  const auto run = RunViewerArgs(
      dir, {"-o", "out/", "-m", "1,vga256", "-m", "cga4,1", "--palette", "gpl,hex", "--palette=hex", "pic.png"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::vector<std::string> expected;
  for (const char* mode : {"cga4", "hercules", "vga256"})
    for (const char* suffix : {".gpl", ".hex", ".png"}) expected.push_back("pic." + std::string(mode) + suffix);
  EXPECT_EQ(Listing(dir + "/out"), expected);
  const auto alone = RunViewerArgs(dir, {"-o", "alone.png", "-m", "cga4", "pic.png"});
  EXPECT_EQ(alone.exit_status, 0) << alone.err;
  EXPECT_TRUE(ReadFile(dir + "/out/pic.cga4.png") == ReadFile(dir + "/alone.png"));
  const auto twice = RunViewerArgs(dir, {"-o", "o2/", "--format", "png", "--format", "gif", "pic.png"});
  EXPECT_EQ(twice.exit_status, 2);
  EXPECT_EQ(twice.err,
            "retroview: --format is given twice; it takes one value: give it once (try 'retroview --help')\n");
}

// --cover: each screen is the dialogue's of the picture rgbconv crops to
// cover that screen, for several screens from one reading as for one.
TEST(Batch, CoverCropsThePictureToFillEachScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/wide.png", RgbPngBytes(90, 31, Pattern(90, 31, 3)));
  WriteFile(dir + "/tall.png", RgbPngBytes(20, 70, Pattern(20, 70, 5)));
  const auto run =
      RunViewerArgs(dir, {"--colors", "popular", "--cover", "-o", "out/", "-m", "1,3,7", "wide.png", "tall.png"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  for (const char* picture : {"wide", "tall"})
    for (const char* mode : {"hercules", "ega", "vga256"}) {
      SCOPED_TRACE(std::string(picture) + " " + mode);
      EXPECT_TRUE(ReadFile(dir + "/out/" + picture + "." + mode + ".png") ==
                  DialogueScreen(dir, std::string(picture) + ".png", *retroview::FindMode(mode), {"--cover"}));
    }
}

TEST(Batch, OneFileOrStandardOutputForOnePictureInOneMode) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(40, 30, Pattern(40, 30, 9)));
  const retroview::ModeFacts& ega = *retroview::FindMode("ega");
  const std::string expected = DialogueScreen(dir, "pic.png", ega);
  const auto to_file = RunViewerArgs(dir, {"--colors", "popular", "-o", "screen.png", "-m", "3", "pic.png"});
  EXPECT_EQ(to_file.exit_status, 0) << to_file.err;
  EXPECT_TRUE(ReadFile(dir + "/screen.png") == expected);
  const auto to_stdout = RunViewerArgs(dir, {"--colors", "popular", "-m", "ega", "-o", "-", "pic.png"});
  EXPECT_EQ(to_stdout.exit_status, 0) << to_stdout.err;
  EXPECT_TRUE(to_stdout.out == expected);
}

// The plan is checked before any work: nothing is written.
TEST(Batch, APlanThatCannotBeCarriedOutIsRefusedBeforeAnyWork) {
  const std::string dir = ScratchDir();
  std::filesystem::create_directories(dir + "/a");
  std::filesystem::create_directories(dir + "/b");
  WriteFile(dir + "/a/pic.png", RgbPngBytes(4, 3, Pattern(4, 3, 1)));
  WriteFile(dir + "/b/pic.jpg", RgbPngBytes(4, 3, Pattern(4, 3, 2)));
  WriteFile(dir + "/c.png", RgbPngBytes(4, 3, Pattern(4, 3, 3)));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-o", "one.png", "a/pic.png", "c.png"},          // one file, two pictures
           {"-o", "one.png", "-m", "all", "c.png"},          // one file, seven modes
           {"-o", "one.vram", "--format", "vram", "c.png"},  // several files need a folder
       }) {
    const auto run = RunViewerArgs(dir, args);
    EXPECT_EQ(run.exit_status, 2) << args[1] << " " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/out"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/one.png"));
}

// Every file of the run is compared with every picture it reads and with
// every other file it writes, by inode and by resolved path: a plan that would
// write one over another is refused before anything is drawn, and every file
// stays as it was.
TEST(Batch, AnOutputThatIsAPictureOrAnotherOutputIsRefusedBeforeAnyWork) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string said;  // part of the one line
  };
  const std::string same = "(they are the same file)";
  // A screen's file named as its palette file has an extension that names
  // no screen format: refused for that before the names are compared.
  const std::string no_screen_format =
      "retroview writes .png, .pcx and .gif files, .ans, .bin and .xb of the text modes (and --format vram into a "
      "folder), not ";
  const std::vector<Case> cases = {
      {"the palette file named as the screen (gpl)",
       {"-o", "shot.gpl", "-m", "vga", "--palette", "gpl", "photo.png"},
       no_screen_format + ".gpl"},
      {"the palette file named as the screen (hex)",
       {"-o", "shot.hex", "-m", "vga", "--palette", "hex", "photo.png"},
       no_screen_format + ".hex"},
      {"the palette file named as the screen (pal)",
       {"-o", "shot.pal", "-m", "cga", "--format", "pcx", "--palette", "pal", "photo.png"},
       no_screen_format + ".pal"},
      {"the palette file named as the screen (act)",
       {"-o", "shot.act", "-m", "1", "--palette", "act", "photo.png"},
       no_screen_format + ".act"},
      {"a picture named as another picture's screen",
       {"-o", ".", "-m", "all", "x.png", "x.vga.png"},
       "the output ./x.vga.png would be written over the picture x.vga.png " + same},
      {"the one output is the picture",
       {"-o", "photo.png", "-m", "1", "photo.png"},
       "the output photo.png would be written over the picture photo.png " + same},
      {"the one output is the picture by another path",
       {"-o", "sub/../photo.png", "-m", "1", "photo.png"},
       "the output sub/../photo.png would be written over the picture photo.png " + same},
      {"the one output links to the picture",
       {"-o", "link.png", "-m", "1", "photo.png"},
       "the output link.png would be written over the picture photo.png " + same},
      {"a screen's file is a hard link of the picture",
       {"-o", "out/", "-m", "cga", "photo.png"},
       "the output out/photo.cga.png would be written over the picture photo.png " + same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/photo.png", RgbPngBytes(12, 9, Pattern(12, 9, 4)));
    WriteFile(dir + "/x.png", RgbPngBytes(8, 6, Pattern(8, 6, 1)));
    WriteFile(dir + "/x.vga.png", RgbPngBytes(8, 6, Pattern(8, 6, 2)));
    std::filesystem::create_directories(dir + "/sub");
    std::filesystem::create_directories(dir + "/out");
    ASSERT_EQ(symlink("photo.png", (dir + "/link.png").c_str()), 0);
    ASSERT_EQ(link((dir + "/photo.png").c_str(), (dir + "/out/photo.cga.png").c_str()), 0);
    const std::vector<std::string> before = Listing(dir);
    const auto run = RunViewerArgs(dir, c.args);
    EXPECT_EQ(run.exit_status, 2) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"photo.cga.png"});
    EXPECT_EQ(ReadFile(dir + "/photo.png"), RgbPngBytes(12, 9, Pattern(12, 9, 4)));
    EXPECT_EQ(ReadFile(dir + "/x.vga.png"), RgbPngBytes(8, 6, Pattern(8, 6, 2)));
  }
}

// Each worker's stack (the stack limit, 2 GB) is more than the address space
// left (1.5 GB), so no worker can be made: the calling thread draws them all.
TEST(Batch, WorkersThatCannotBeMadeLeaveTheWorkToTheCallingThread) {
  if (retroview::testing::kUnderAddressSanitizer)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
  const std::string dir = ScratchDir();
  const std::vector<std::string> names = {"p0.png", "p1.png", "p2.png", "p3.png", "p4.png"};
  for (size_t i = 0; i < names.size(); ++i) {
    WriteFile(dir + "/" + names[i], RgbPngBytes(16, 12, Pattern(16, 12, int(i) * 30)));
  }
  std::string script = "ulimit -s 2000000 && ulimit -v 1500000 && exec \"$0\" -o out/ -m cga -j 4";
  for (const std::string& name : names) script.append(" ").append(name);
  RunOptions options;
  options.working_dir = dir;
  options.env = {{"RETROVIEW_DISPLAY", std::nullopt}, {"RETROVIEW_ADAPTER", std::nullopt}};
  const RunResult limited = RunProgram("/bin/sh", {"-c", script, RETROVIEW_BINARY}, options);
  EXPECT_EQ(limited.exit_status, 0) << limited.err;
  EXPECT_EQ(limited.err.rfind("retroview: only 1 of 4 pictures can be drawn at once (", 0), 0u) << limited.err;
  EXPECT_EQ(std::count(limited.err.begin(), limited.err.end(), '\n'), 1) << limited.err;
  std::vector<std::string> args = {"-o", "alone/", "-m", "cga", "-j", "1"};
  args.insert(args.end(), names.begin(), names.end());
  ASSERT_EQ(RunViewerArgs(dir, args).exit_status, 0);
  ASSERT_EQ(Listing(dir + "/out"), Listing(dir + "/alone"));
  for (const std::string& file : Listing(dir + "/alone"))
    EXPECT_TRUE(ReadFile(dir + "/out/" + file) == ReadFile(dir + "/alone/" + file)) << file;
}

// Standard input is looked at before it is held: an RGB file's header says
// how much of it to hold, once; the rest is counted, never held, so that an
// endless input is refused as an input longer than any picture.
TEST(Batch, StandardInputIsHeldOnceAndNoMoreThanThePictureNeeds) {
  const std::string dir = ScratchDir();
  RunOptions options;
  options.working_dir = dir;
  options.env = {{"RETROVIEW_DISPLAY", std::nullopt}, {"RETROVIEW_ADAPTER", std::nullopt}};
  // What a run holds with a picture of one pixel, the program itself.
  const RunResult small = RunProgram(
      "/bin/sh", {"-c", "printf '\\001\\000\\001\\000abc' | exec \"$0\" -o small.png -m 7 -", RETROVIEW_BINARY},
      options);
  ASSERT_EQ(small.exit_status, 0) << small.err;
  // 5000x4000 pixels: 60 MB after the header (0x1388, 0x0FA0 little-endian).
  constexpr long kPixelKib = 5000L * 4000 * 3 / 1024;
  const RunResult big = RunProgram(
      "/bin/sh",
      {"-c", "{ printf '\\210\\023\\240\\017'; head -c 60000000 /dev/zero; } | exec \"$0\" -o big.png -m 7 -",
       RETROVIEW_BINARY},
      options);
  EXPECT_EQ(big.exit_status, 0) << big.err;
  EXPECT_EQ(ReadFile(dir + "/big.png").substr(1, 3), "PNG");
  // Held twice it would be 117 MiB more than the program itself.
  EXPECT_LT(big.peak_rss_kib, small.peak_rss_kib + kPixelKib + 20 * 1024) << "KiB, " << small.peak_rss_kib << " alone";
  const RunResult endless =
      RunProgram("/bin/sh", {"-c", "yes | exec \"$0\" -o y.png -m 1 -", RETROVIEW_BINARY}, options);
  EXPECT_EQ(endless.exit_status, 1);
  EXPECT_EQ(endless.err, "retroview: standard input: input is larger than any picture of at most 32767x32767 pixels\n");
  EXPECT_LT(endless.peak_rss_kib, small.peak_rss_kib + 40 * 1024)
      << "KiB";  // "y\ny\n" as a header: 2681x2681 pixels, 21 MB
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"big.png", "small.png"}));
}

// A lossless WebP of 8192x8192 pixels of one colour (0x336699), in 2,630
// bytes: decoded whole it is 201 MB.
std::string FlatWebp() {
  std::string hex =
      "524946463e0a0000574542505650384c320a00002fffdfff070750b3ce34b3ff41131224f87fbb3d22127d414092f4ff7f18d1ff040a"
      "c4df7f141119fff9";
  for (int i = 0; i < 495; ++i) hex += "efbffffefb";
  hex +=
      "efbffffef39ffffce73ffff9cf7ffef39ffffce73ffff9cf7ffef39ffffce73ffff9cf7ffef39ffffce73ffff9cf7ffef39ffffce73ff"
      "ff9cf7ffef39ffffce73ffff9cf7ffef39ffffce73ffff9cf7ffef39ffffce73ffff9cffffd03";
  std::string file;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) file += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return file;
}

std::string GreyProgressiveJpeg() {
  JpegFixture grey;
  grey.width = grey.height = 6000;
  grey.components = 1;
  grey.progressive = true;
  grey.quality = 50;
  grey.samples.resize(size_t(6000) * 6000);
  for (size_t i = 0; i < grey.samples.size(); ++i) grey.samples[i] = uint8_t(i % 6000 / 24 + i / 6000 / 24);
  return JpegBytes(grey);
}

// Pictures whose decoding holds much of them at once, under an address-space
// limit of 500 MB, half of which they may hold together, with room to spare
// for the rest of the program: all at once would not fit, and some would fail
// for want of memory.
// - A progressive JPEG is held whole while decoded, two bytes a sample: six
//   grey ones of 6000x6000 hold 72 MB each, three can be drawn at once.
// - A WebP is decoded whole (--full-decoding: at its full size): four of
//   8192x8192 hold 201 MB each, one at a time.
TEST(Batch, PicturesDrawnAtOnceStayWithinHalfTheMemory) {
  if (retroview::testing::kUnderAddressSanitizer)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
  struct Case {
    const char* what;
    std::string (*bytes)();
    const char* suffix;
    int count;
    const char* options;
  };
  const Case cases[] = {
      {"progressive JPEGs", GreyProgressiveJpeg, "jpg", 6, "-j 6"},
      {"WebPs decoded whole", FlatWebp, "webp", 4, "-j 4 --full-decoding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = ScratchDir();
    std::string script = std::string("ulimit -v 500000 && MALLOC_ARENA_MAX=1 exec \"$0\" -o out/ -m cga ") + c.options;
    const std::string bytes = c.bytes();
    std::vector<std::string> expected;
    for (int i = 0; i < c.count; ++i) {
      std::string name = "p0";
      name[1] = char('0' + i);
      const std::string file = name + "." + c.suffix;
      WriteFile(dir + "/" + file, bytes);  // files of their own: one given twice is taken once
      script.append(" ").append(file);
      expected.push_back(name + ".cga.png");
    }
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", std::nullopt}, {"RETROVIEW_ADAPTER", std::nullopt}};
    const RunResult run = RunProgram("/bin/sh", {"-c", script, RETROVIEW_BINARY}, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Listing(dir + "/out"), expected);
  }
  // Alone in less memory than it needs, a picture is refused for that, not
  // blamed for it.
  const std::string dir = ScratchDir();
  WriteFile(dir + "/flat.webp", FlatWebp());
  RunOptions options;
  options.working_dir = dir;
  const RunResult alone =
      RunProgram("/bin/sh",
                 {"-c", "ulimit -v 150000 && MALLOC_ARENA_MAX=1 exec \"$0\" -o out/ -m cga --full-decoding flat.webp",
                  RETROVIEW_BINARY},
                 options);
  EXPECT_EQ(alone.exit_status, 1);
  EXPECT_EQ(alone.err, "retroview: flat.webp: not enough memory to decode a 8192x8192 WebP\n");
}

TEST(Batch, ABadPictureIsNamedAndTheOthersAreStillWritten) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/good.png", RgbPngBytes(20, 15, Pattern(20, 15, 5)));
  WriteFile(dir + "/broken.png", RgbPngBytes(20, 15, Pattern(20, 15, 5)).substr(0, 60));
  WriteFile(dir + "/short.rgb", RgbFile(10, 10, Pattern(10, 10, 0)).substr(0, 50));
  const auto run = RunViewerArgs(dir, {"-o", "out/", "-m", "vga", "good.png", "broken.png", "short.rgb", "none.jpg"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
  for (const char* name : {"broken.png", "short.rgb", "none.jpg"})
    EXPECT_NE(run.err.find(std::string("retroview: ") + name), std::string::npos) << run.err;
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"good.vga.png"});
}

TEST(Batch, FilesThatExist) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(20, 15, Pattern(20, 15, 5)));
  std::filesystem::create_directories(dir + "/out");
  WriteFile(dir + "/out/pic.cga.png", "kept");
  const auto skip = RunViewerArgs(dir, {"-o", "out", "-m", "cga", "--no-overwrite", "pic.png"});
  EXPECT_EQ(skip.exit_status, 0) << skip.err;
  EXPECT_EQ(ReadFile(dir + "/out/pic.cga.png"), "kept");
  // A read-only file is refused unless forced; replaced, it keeps its mode.
  ASSERT_EQ(chmod((dir + "/out/pic.cga.png").c_str(), 0444), 0);
  const auto refused = RunViewerArgs(dir, {"-o", "out", "-m", "cga", "pic.png"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_NE(refused.err.find("read-only"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile(dir + "/out/pic.cga.png"), "kept");
  const auto forced = RunViewerArgs(dir, {"-o", "out", "-m", "cga", "--force", "pic.png"});
  EXPECT_EQ(forced.exit_status, 0) << forced.err;
  EXPECT_EQ(ReadFile(dir + "/out/pic.cga.png").substr(1, 3), "PNG");
  struct stat info {};
  ASSERT_EQ(stat((dir + "/out/pic.cga.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"pic.cga.png"});  // no temporary left
}

// The other formats hold the very screen the dialogue shows: the PCX as
// another program reads it, the enlarged PNG block by block, the palette file
// and the video memory files by their sizes (their contents are checked
// against the rules by their own tests).
TEST(Batch, EveryFormatHoldsTheDialoguesScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(64, 40, Pattern(64, 40, 3)));
  for (const char* mode_name : {"cga", "vga", "vga256"}) {
    const retroview::ModeFacts& mode = *retroview::FindMode(mode_name);
    DialogueScreen(dir, "pic.png", mode);
    const retroview::testing::IndexedPng screen = retroview::testing::ReadIndexedPng(dir + "/dialogue.png");
    std::filesystem::remove_all(dir + "/out");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--format", "pcx", "--palette", "act"}, {"--scale", "2"}, {"--format", "vram", "--palette", "gpl"}}) {
      std::vector<std::string> all = {"--colors", "popular", "-o", "out/", "-m", mode_name};
      all.insert(all.end(), args.begin(), args.end());
      all.push_back("pic.png");
      const auto run = RunViewerArgs(dir, all);
      ASSERT_EQ(run.exit_status, 0) << run.err;
    }
    const std::string base = dir + "/out/pic." + std::string(mode_name);
    const retroview::testing::RgbPicture pcx = retroview::testing::ReadPpmFrom("pcxtoppm", {base + ".pcx"});
    ASSERT_EQ(pcx.width, screen.width);
    ASSERT_EQ(pcx.height, screen.height);
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x)
        ASSERT_EQ(pcx.at(x, y), screen.color_at(x, y)) << mode_name << " " << x << "," << y;
    EXPECT_EQ(ReadFile(base + ".act").size(), 772u);
    const retroview::testing::IndexedPng big = retroview::testing::ReadIndexedPng(base + ".png");
    const retroview::BlockFactors block =
        retroview::SquarestBlockFactors(FactsOf(mode.screen).width_px, FactsOf(mode.screen).height_px);
    ASSERT_EQ(big.width, screen.width * 2 * block.x);
    ASSERT_EQ(big.height, screen.height * 2 * block.y);
    EXPECT_EQ(big.palette, screen.palette);
    for (int y = 0; y < big.height; y += 7)
      for (int x = 0; x < big.width; x += 5)
        ASSERT_EQ(big.at(x, y), screen.at(x / (2 * block.x), y / (2 * block.y))) << mode_name;
    EXPECT_TRUE(std::filesystem::exists(base + ".gpl"));
    const bool planar = mode.screen == retroview::Screen::vga;
    EXPECT_EQ(std::filesystem::exists(base + ".plane3.bsv"), planar) << mode_name;
    EXPECT_EQ(std::filesystem::exists(base + ".vram.bsv"), !planar) << mode_name;
  }
}

// On a terminal a progress line tells how far the batch is, and is cleared
// at the end; a bad picture's line stands on a line of its own.
TEST(Batch, AProgressLineOnATerminal) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs /bin/bash";
  const std::string dir = ScratchDir();
  WriteFile(dir + "/a.png", RgbPngBytes(20, 15, Pattern(20, 15, 1)));
  WriteFile(dir + "/b.png", RgbPngBytes(20, 15, Pattern(20, 15, 2)));
  retroview::testing::PtySession session = retroview::testing::StartShellOnPty(dir);
  retroview::testing::PtySessionGuard guard{session};
  ASSERT_TRUE(ReadUntil(session, retroview::testing::kShellPrompt));
  Type(session, std::string(RETROVIEW_BINARY) + " -o out/ -m menu -j 1 a.png missing.png b.png; echo ended-$?\n");
  const std::optional<std::string> shown = ReadUntil(session, "ended-1");
  ASSERT_TRUE(shown.has_value());
  EXPECT_NE(shown->find("retroview: 1/21 a.png (hercules)"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("retroview: 21/21 b.png (vga256)"), std::string::npos) << *shown;
  // The failure's line clears the progress line first and ends with a line end.
  EXPECT_NE(shown->find("\r\x1b[Kretroview: missing.png: "), std::string::npos) << *shown;
  // Cleared at the end: the shell's own line follows on a clean line.
  EXPECT_NE(shown->find("\r\x1b[Kended-1"), std::string::npos) << *shown;
  EXPECT_EQ(Listing(dir + "/out").size(), 14u);
  Type(session, "exit\n");
}

}  // namespace
}  // namespace rgbconv_testing
