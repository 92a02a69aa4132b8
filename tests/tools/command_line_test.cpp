// The viewer's command line, run as a user runs it: its screens against the
// dialogue's for the same picture made into an RGB file by rgbconv, its
// errors, and pictures it cannot show among ones it can.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "rgbconv_run.h"
#include "support/png_file.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::RunOptions;
using retroview::testing::RunProgram;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// Headless: a window would wait for a person.
RunResult RunCommandLine(const std::string& dir, const std::vector<std::string>& args,
                         std::map<std::string, std::optional<std::string>> env = {}, const std::string& input = {}) {
  env.emplace("RETROVIEW_DISPLAY", "none");
  return RunViewerArgs(dir, args, std::move(env), input);
}

// The identity the command line promises: with the dialogue's palette rule,
// for every mode, a picture wider and one taller than 4:3 and one of exactly
// 4:3 give the very screenshot the dialogue gives for the converted file, in
// either light of the fit.
TEST(CommandLine, EveryModeShowsWhatTheDialogueShowsForTheConvertedPicture) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/wide.png", RgbPngBytes(203, 61, Pattern(203, 61)));
  WriteFile(dir + "/tall.jpg", JpegBytes({.width = 45, .height = 101, .samples = Pattern(45, 101)}));
  const std::vector<uint8_t> square = Pattern(64, 48);
  WriteFile(dir + "/even.ppm", "P6\n64 48\n255\n" + std::string(square.begin(), square.end()));
  for (const std::vector<std::string>& light : {std::vector<std::string>{}, {"--fit-light", "srgb"}})
    for (const char* picture : {"wide.png", "tall.jpg", "even.ppm"}) {
      for (const retroview::ModeFacts& mode : retroview::kModes) {
        if (mode.key == 0) continue;  // the dialogue's menu does not offer it
        SCOPED_TRACE(std::string(picture) + " in " + std::string(mode.name) + (light.empty() ? "" : " in sRGB"));
        const std::string expected = DialogueScreen(dir, picture, mode, light);
        std::vector<std::string> args = {"--colors", "popular", "-m", std::string(mode.name)};
        args.insert(args.end(), light.begin(), light.end());
        args.push_back(picture);
        const auto run = RunCommandLine(dir, args, {{"RETROVIEW_SCREENSHOT", dir + "/line.png"}});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(ReadFile(dir + "/line.png") == expected) << "screens differ";
      }
    }
}

// A screenshot named as one of the pictures, by any path to the same file,
// would replace it: refused before any picture is read, as the batch refuses
// an output over a picture, with one line and every file left as it was.
TEST(CommandLine, AScreenshotThatIsAPictureIsRefusedBeforeAnyWork) {
  struct Case {
    const char* name;
    std::string script;  // "$0" the viewer
    std::string shot;    // RETROVIEW_SCREENSHOT
    std::string picture;
  };
  const std::vector<Case> cases = {
      {"the one picture", "exec \"$0\" photo.png", "photo.png", "photo.png"},
      {"the second picture by another path", "exec \"$0\" other.png photo.png", "sub/../photo.png", "photo.png"},
      {"a link to the picture", "exec \"$0\" photo.png", "link.png", "photo.png"},
      {"a hard link of the picture", "exec \"$0\" hard.png", "photo.png", "hard.png"},
      {"a picture of a folder named", "exec \"$0\" sub", "sub/inner.png", "sub/inner.png"},
      {"standard input from the picture", "exec \"$0\" - <photo.png", "photo.png", "(standard input)"},
  };
  const std::string photo = RgbPngBytes(12, 9, Pattern(12, 9, 4));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = ScratchDir();
    WriteFile(dir + "/photo.png", photo);
    WriteFile(dir + "/other.png", RgbPngBytes(8, 6, Pattern(8, 6, 1)));
    std::filesystem::create_directories(dir + "/sub");
    WriteFile(dir + "/sub/inner.png", photo);
    ASSERT_EQ(symlink("photo.png", (dir + "/link.png").c_str()), 0);
    ASSERT_EQ(link((dir + "/photo.png").c_str(), (dir + "/hard.png").c_str()), 0);
    const std::vector<std::string> before = Listing(dir);
    RunOptions options;
    options.working_dir = dir;
    options.env = {{"RETROVIEW_DISPLAY", "none"}, {"RETROVIEW_SCREENSHOT", c.shot}};
    const RunResult run = RunProgram("/bin/sh", {"-c", c.script, RETROVIEW_BINARY}, options);
    EXPECT_EQ(run.exit_status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "retroview: the screenshot " + c.shot +
                           " (RETROVIEW_SCREENSHOT) would be written over the picture " + c.picture +
                           " (they are the same file); name another file (try 'retroview --help')\n");
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(ReadFile(dir + "/photo.png"), photo);
    EXPECT_EQ(ReadFile(dir + "/sub/inner.png"), photo);
  }
}

// An RGB file is shown as it is, as the dialogue shows it: here at the
// top-left corner, unfitted; a mode's key names the mode as well as its name.
TEST(CommandLine, AnRgbFileIsShownAsTheDialogueShowsIt) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/small.rgb", RgbFile(100, 77, Pattern(100, 77)));
  for (const retroview::ModeFacts& mode : {retroview::kModes[0], retroview::kModes[4], retroview::kModes[6]}) {
    SCOPED_TRACE(mode.name);
    const auto dialogue = retroview::testing::RunDialogue(dir, std::string("small.rgb\n") + mode.key + "\n\n",
                                                          {{"RETROVIEW_SCREENSHOT", dir + "/dialogue.png"}});
    ASSERT_EQ(dialogue.exit_status, 0);
    const auto run = RunCommandLine(dir, {"--colors", "popular", "--mode", std::string(1, mode.key), "small.rgb"},
                                    {{"RETROVIEW_SCREENSHOT", dir + "/line.png"}});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(ReadFile(dir + "/line.png") == ReadFile(dir + "/dialogue.png"));
  }
}

TEST(CommandLine, TheDefaultModeIsTheRichestTheAdapterHas) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(40, 30, Pattern(40, 30)));
  struct Case {
    const char* adapter;
    int width, height, colors;
  };
  for (const Case& c : {Case{"vga", 320, 200, 256}, Case{"ega", 640, 350, 16}, Case{"cga", 640, 200, 2},
                        Case{"hercules", 720, 348, 2}}) {
    for (bool by_option : {false, true}) {
      SCOPED_TRACE(std::string(c.adapter) + (by_option ? " by --adapter" : " by RETROVIEW_ADAPTER"));
      const auto run =
          by_option ? RunCommandLine(dir, {"--adapter", c.adapter, "pic.png"},
                                     {{"RETROVIEW_SCREENSHOT", dir + "/shot.png"}, {"RETROVIEW_ADAPTER", "cga"}})
                    : RunCommandLine(dir, {"pic.png"},
                                     {{"RETROVIEW_SCREENSHOT", dir + "/shot.png"}, {"RETROVIEW_ADAPTER", c.adapter}});
      ASSERT_EQ(run.exit_status, 0) << run.err;
      const retroview::testing::IndexedPng shot = retroview::testing::ReadIndexedPng(dir + "/shot.png");
      EXPECT_EQ(shot.width, c.width);
      EXPECT_EQ(shot.height, c.height);
      EXPECT_EQ(static_cast<int>(shot.palette.size()), c.colors);
    }
  }
  const auto none =
      RunCommandLine(dir, {"pic.png"}, {{"RETROVIEW_SCREENSHOT", dir + "/none.png"}, {"RETROVIEW_ADAPTER", "none"}});
  EXPECT_EQ(none.exit_status, 1);
  EXPECT_NE(none.err.find("no graphics adapter"), std::string::npos) << none.err;
}

TEST(CommandLine, ABadCommandLineIsExitStatusTwoWithOneLine) {
  const std::string dir = ScratchDir();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-m", "vga"},  // no picture
           {"--bogus", "a.png"},
           {"-m", "x", "a.png"},
           {"-m", "vga512", "a.png"},
           {"-m"},
           {"--adapter", "mda", "a.png"},
           {"--monitor=blue", "a.png"},
           {"--scaling", "smooth", "a.png"},
           {"-m", "all", "a.png"},
           {"-", "-"},
           {"--help=yes"},
       }) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    const auto run = RunCommandLine(dir, args);
    EXPECT_EQ(run.exit_status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err.rfind("retroview: ", 0), 0u) << shown << run.err;
    EXPECT_NE(run.err.find("(try 'retroview --help')\n"), std::string::npos) << shown << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
  }
}

TEST(CommandLine, HelpNamesEveryModeAndVersionItsNumber) {
  const auto help = RunCommandLine(ScratchDir(), {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.err, "");
  for (const retroview::ModeFacts& mode : retroview::kModes) {
    SCOPED_TRACE(mode.name);
    EXPECT_NE(help.out.find(std::string(1, mode.studio_key) + "  " + std::string(mode.name)), std::string::npos);
    EXPECT_NE(help.out.find(std::string(mode.looks)), std::string::npos);
  }
  const auto version = RunCommandLine(ScratchDir(), {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out.rfind("retroview ", 0), 0u) << version.out;
}

// Pictures it cannot read are named with the reason, one line each; the
// others are still shown (the screenshot is of the last one shown), and the
// exit status says that not all were.
TEST(CommandLine, PicturesThatCannotBeShownAreNamedAndTheOthersStillShown) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/good.png", RgbPngBytes(40, 30, Pattern(40, 30)));
  WriteFile(dir + "/anim.gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
  WriteFile(dir + "/short.rgb", RgbFile(8, 8, Pattern(8, 8)).substr(0, 40));
  WriteFile(dir + "/alone.png", RgbPngBytes(20, 15, Pattern(20, 15)));
  const auto run = RunCommandLine(dir, {"-m", "vga", "good.png", "missing.png", "anim.gif", "short.rgb", "alone.png"},
                                  {{"RETROVIEW_SCREENSHOT", dir + "/shot.png"}});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
  for (const char* name : {"retroview: missing.png: ", "retroview: anim.gif: ", "retroview: short.rgb: "})
    EXPECT_NE(run.err.find(name), std::string::npos) << name << " in " << run.err;
  EXPECT_NE(run.err.find("GIF"), std::string::npos) << run.err;
  const auto alone =
      RunCommandLine(dir, {"-m", "vga", "alone.png"}, {{"RETROVIEW_SCREENSHOT", dir + "/alone-shot.png"}});
  ASSERT_EQ(alone.exit_status, 0) << alone.err;
  EXPECT_TRUE(ReadFile(dir + "/shot.png") == ReadFile(dir + "/alone-shot.png"));
}

// A file of no format known whose header does not fit its size is said to
// be what it is, before any road runs: by its extension where that names a
// format, otherwise as no picture at all with what its header claims against
// its size. A picture behind a misleading extension still opens by its
// bytes. The dialogue, shown the same files, keeps its run-time errors.
TEST(CommandLine, AFileThatIsNoPictureIsSaidToBeWhatItIs) {
  const std::string dir = ScratchDir();
  const std::string rgb = RgbFile(8, 8, Pattern(8, 8));
  WriteFile(dir + "/rows.rgb", rgb.substr(0, 4 + 3 * 8 * 2));
  WriteFile(dir + "/height.rgb", std::string("\x08\x00\x08", 3));
  WriteFile(dir + "/empty.rgb", "");
  WriteFile(dir + "/fake.png", "hi\n");
  WriteFile(dir + "/fake.HEIC", "hello\n");
  WriteFile(dir + "/notes.txt", "hello\n");
  WriteFile(dir + "/long.dat", rgb + "x");
  WriteFile(dir + "/tiny", "ab");
  WriteFile(dir + "/negative", RgbFile(-3, 2, {}) + "abc");
  WriteFile(dir + "/png.jpg", RgbPngBytes(8, 8, Pattern(8, 8)));
  WriteFile(dir + "/rgb.png", rgb);
  const std::string formats =
      "not a picture retroview reads (PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC, AVIF, PCX, IFF ILBM/PBM, binary PPM/PGM, "
      "ANSI/BIN/XBin/ADF/IDF/TND text art or RGB); "
      "read as an RGB file, ";
  struct Case {
    const char* file;
    std::string said;  // empty: shown
  };
  const Case cases[] = {
      {"rows.rgb", "not a whole RGB file: its header gives 8x8 (196 bytes), but the file has only 52"},
      {"height.rgb", "not a whole RGB file: it is too short for the header (3 bytes)"},
      {"empty.rgb", "is empty, not a picture"},
      {"fake.png", "not a PNG file"},
      {"fake.HEIC", "not a HEIC file"},
      // "he" and "ll" as 16-bit sides: 25960 and 27756.
      {"notes.txt", formats + "its header gives 25960x27756 (2161637284 bytes), but the file has only 6"},
      {"long.dat", formats + "its header gives 8x8 (196 bytes), but the file has 197"},
      {"tiny", formats + "it is too short for the header (2 bytes)"},
      {"negative", formats + "its header gives a negative size, -3x2"},
      {"png.jpg", ""},
      {"rgb.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto run = RunCommandLine(dir, {"-m", "vga", c.file}, {{"RETROVIEW_SCREENSHOT", dir + "/shot.png"}});
    EXPECT_EQ(run.exit_status, c.said.empty() ? 0 : 1);
    EXPECT_EQ(run.err, c.said.empty() ? "" : "retroview: " + std::string(c.file) + ": " + c.said + "\n");
    const auto batch = RunCommandLine(dir, {"-o", "out/", "-m", "1", c.file});
    EXPECT_EQ(batch.err, run.err);
  }
  // From standard input, the bytes counted.
  const auto piped = RunCommandLine(dir, {"-o", "out/", "-m", "1", "-"}, {}, rgb + rgb);
  EXPECT_EQ(piped.err,
            "retroview: standard input: " + formats + "its header gives 8x8 (196 bytes), but the file has 392\n");
  struct DialogueCase {
    const char* file;
    const char* site;  // where the run-time error is raised
  };
  for (const DialogueCase& c : {DialogueCase{"rows.rgb", "0001:0030"}, DialogueCase{"height.rgb", "0001:0024"},
                                DialogueCase{"empty.rgb", "0001:0020"}}) {
    for (const char* mode : {"cga", "vga", "vga256"}) {
      SCOPED_TRACE(std::string(c.file) + " in " + mode);
      const auto dialogue =
          retroview::testing::RunDialogue(dir, std::string(c.file) + "\n" + retroview::FindMode(mode)->key + "\n", {});
      EXPECT_EQ(dialogue.exit_status, 100);
      EXPECT_EQ(dialogue.out.substr(dialogue.out.rfind('\n', dialogue.out.size() - 2) + 1),
                "Runtime error 100 at " + std::string(c.site) + ".\n");
    }
  }
}

// When none of the pictures can be read, each is named and nothing else is
// said: there is nothing to show, with a window or without.
TEST(CommandLine, WhenNoPictureCanBeReadEachIsNamedAndNothingElse) {
  const std::string dir = ScratchDir();
  const auto run = RunCommandLine(dir, {"missing.png", "-"}, {}, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "retroview: missing.png: cannot open: No such file or directory\n"
            "retroview: standard input: is empty, not a picture\n");
}

TEST(CommandLine, WithoutAWindowOrAScreenshotItSaysHowToWriteTheScreen) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/pic.png", RgbPngBytes(4, 3, Pattern(4, 3)));
  const auto run = RunCommandLine(dir, {"pic.png"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("RETROVIEW_SCREENSHOT"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("-o"), std::string::npos) << run.err;
}

TEST(CommandLine, APictureFromStandardInput) {
  const std::string dir = ScratchDir();
  const std::string png = RgbPngBytes(50, 20, Pattern(50, 20));
  WriteFile(dir + "/pic.png", png);
  const auto from_file = RunCommandLine(dir, {"-m", "cga", "pic.png"}, {{"RETROVIEW_SCREENSHOT", dir + "/file.png"}});
  const auto from_stdin = RunCommandLine(dir, {"-m", "cga", "-"}, {{"RETROVIEW_SCREENSHOT", dir + "/stdin.png"}}, png);
  ASSERT_EQ(from_file.exit_status, 0) << from_file.err;
  ASSERT_EQ(from_stdin.exit_status, 0) << from_stdin.err;
  EXPECT_TRUE(ReadFile(dir + "/file.png") == ReadFile(dir + "/stdin.png"));
}

}  // namespace
}  // namespace rgbconv_testing
