// The files the command line writes, as people expect them: the format
// follows the name's extension (and --format must agree with it), GIF as an
// indexed screen, no picture bytes on a terminal, mode names in any case,
// and the phosphor of --monitor as the lit colour of the two-colour modes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "support/external_reader.h"
#include "support/png_file.h"
#include "support/pty_session.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ReadIndexedPng;
using retroview::testing::ReadPpmFrom;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

std::string Photo(const std::string& dir) {
  WriteFile(dir + "/photo.png", RgbPngBytes(64, 48, Pattern(64, 48, 5)));
  return "photo.png";
}

bool StartsWith(const std::string& bytes, const std::string& magic) { return bytes.rfind(magic, 0) == 0; }

TEST(OutputRules, TheExtensionNamesTheFormat) {
  struct Case {
    std::vector<std::string> args;
    const char* file;
    std::string magic;  // the written file's first bytes
  };
  const std::vector<Case> cases = {
      {{"-o", "a.png"}, "a.png", "\x89PNG"},
      {{"-o", "a.pcx"}, "a.pcx", "\x0a\x05"},
      {{"-o", "a.PCX"}, "a.PCX", "\x0a\x05"},
      {{"-o", "a.gif"}, "a.gif", "GIF8"},
      {{"-o", "a.Gif"}, "a.Gif", "GIF8"},
      // No extension: PNG, or what --format says.
      {{"-o", "plain"}, "plain", "\x89PNG"},
      {{"-o", "plain", "--format", "gif"}, "plain", "GIF8"},
      {{"-o", "a.gif", "--format", "gif"}, "a.gif", "GIF8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string dir = ScratchDir();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-m", "ega", Photo(dir)});
    const RunResult run = RunViewerArgs(dir, args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(StartsWith(ReadFile(dir + "/" + c.file), c.magic));
  }
}

// Refused before any work: the picture named is not even looked at (it does
// not exist), and nothing is written.
TEST(OutputRules, AnExtensionOfNoFormatOrOneThatDisagreesIsRefusedFirst) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"-o", "shot.jpg"},
       "-o shot.jpg: retroview writes .png, .pcx and .gif files, .ans, .bin and .xb of the text modes (and --format "
       "vram into a folder), "
       "not .jpg (try 'retroview --help')\n"},
      {{"-o", "shot.rgb"},
       "-o shot.rgb: retroview writes .png, .pcx and .gif files, .ans, .bin and .xb of the text modes (and --format "
       "vram into a folder), "
       "not .rgb (try 'retroview --help')\n"},
      {{"-o", "shot.png", "--format", "pcx"},
       "--format pcx and the name shot.png disagree; give one of them (try 'retroview --help')\n"},
      {{"-o", "shot.gif", "--format", "png"},
       "--format png and the name shot.gif disagree; give one of them (try 'retroview --help')\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string dir = ScratchDir();
    std::vector<std::string> args = c.args;
    args.push_back("absent.png");
    const RunResult run = RunViewerArgs(dir, args);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "retroview: " + c.said);
    EXPECT_TRUE(Listing(dir).empty());
  }
}

// The GIF holds the screen's colour numbers, its colour table the colours
// shown (2, 16 or 256 of them, in colour-number order), read by netpbm; the
// aspect byte is round(64 x 4H / 3W) - 15.
TEST(OutputRules, GifIsTheIndexedScreen) {
  const std::string dir = ScratchDir();
  const std::string photo = Photo(dir);
  for (const retroview::ModeFacts& mode : retroview::kModes) {
    SCOPED_TRACE(mode.name);
    const retroview::ScreenFacts& screen = retroview::FactsOf(mode.screen);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", std::string(mode.name), "-o", "s.gif", photo}).exit_status, 0);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", std::string(mode.name), "-o", "s.png", photo}).exit_status, 0);
    const std::string gif = ReadFile(dir + "/s.gif");
    ASSERT_GT(gif.size(), 13u);
    const int table_entries = 2 << (uint8_t(gif[10]) & 7);
    EXPECT_EQ(table_entries, screen.num_colors);
    const long aspect = std::lround(64.0 * 4 * screen.height_px / (3.0 * screen.width_px)) - 15;
    EXPECT_EQ(uint8_t(gif[12]), aspect);
    const retroview::testing::IndexedPng png = ReadIndexedPng(dir + "/s.png");
    // giftopnm gives a PBM for two colours; ppmtoppm makes every form a PPM.
    const retroview::testing::RgbPicture shown = ReadPpmFrom("sh", {"-c", "giftopnm '" + dir + "/s.gif' | ppmtoppm"});
    ASSERT_EQ(shown.width, png.width);
    ASSERT_EQ(shown.height, png.height);
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) ASSERT_EQ(shown.at(x, y), png.color_at(x, y)) << x << "," << y;
  }
}

// `-o -` with a terminal as standard output is refused with a line saying
// why; to a pipe it writes the file.
TEST(OutputRules, PictureBytesAreNotWrittenToATerminal) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs /bin/bash";
  const std::string dir = ScratchDir();
  const std::string photo = Photo(dir);
  retroview::testing::PtySession session = retroview::testing::StartShellOnPty(dir);
  retroview::testing::PtySessionGuard guard{session};
  ASSERT_TRUE(ReadUntil(session, retroview::testing::kShellPrompt));
  Type(session, std::string(RETROVIEW_BINARY) + " -o - " + photo + "; echo ended-$?\n");
  const std::optional<std::string> shown = ReadUntil(session, "ended-2");
  ASSERT_TRUE(shown.has_value());
  EXPECT_NE(shown->find("retroview: -o - would write the picture's bytes to the terminal; send standard output to a "
                        "file or a pipe"),
            std::string::npos)
      << *shown;
  EXPECT_EQ(shown->find("PNG"), std::string::npos) << *shown;
  Type(session, std::string(RETROVIEW_BINARY) + " -o - " + photo + " | wc -c; echo ended-$?\n");
  ASSERT_TRUE(ReadUntil(session, "ended-0"));
  Type(session, "exit\n");
  const RunResult piped = RunViewerArgs(dir, {"-o", "-", photo});
  EXPECT_EQ(piped.exit_status, 0) << piped.err;
  EXPECT_TRUE(StartsWith(piped.out, "\x89PNG"));
}

TEST(OutputRules, ModeNamesInAnyCase) {
  const std::string dir = ScratchDir();
  const std::string photo = Photo(dir);
  for (const char* name : {"VGA256", "Ega-Stripes", "HERCULES"}) {
    SCOPED_TRACE(name);
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(RunViewerArgs(dir, {"-m", name, "-o", "a.png", photo}).exit_status, 0);
    ASSERT_EQ(RunViewerArgs(dir, {"-m", lower, "-o", "b.png", photo}).exit_status, 0);
    EXPECT_EQ(ReadFile(dir + "/a.png"), ReadFile(dir + "/b.png"));
  }
}

// --monitor amber or green makes colour 1 of the two-colour modes the
// phosphor's, in every format that carries colours; the file stays of two
// colours (a 1-bit PNG), the pixels are the same, and the other modes and
// the default are as without it.
TEST(OutputRules, TheMonitorTintsTheTwoColourModes) {
  const std::string dir = ScratchDir();
  const std::string photo = Photo(dir);
  struct Tint {
    const char* monitor;
    retroview::testing::Rgb lit;
  };
  for (const Tint& tint : {Tint{"amber", {0xff, 0xb0, 0x00}}, Tint{"green", {0x33, 0xff, 0x33}}}) {
    for (const retroview::ModeFacts& mode : retroview::kModes) {
      SCOPED_TRACE(std::string(tint.monitor) + " " + std::string(mode.name));
      const bool two_colours = retroview::FactsOf(mode.screen).num_colors == 2;
      const std::string m(mode.name);
      ASSERT_EQ(RunViewerArgs(dir, {"-m", m, "-o", "plain.png", photo}).exit_status, 0);
      ASSERT_EQ(RunViewerArgs(dir, {"-m", m, "--monitor", tint.monitor, "-o", "tinted.png", photo}).exit_status, 0);
      ASSERT_EQ(RunViewerArgs(dir, {"-m", m, "--monitor", "white", "-o", "white.png", photo}).exit_status, 0);
      EXPECT_EQ(ReadFile(dir + "/white.png"), ReadFile(dir + "/plain.png"));
      if (!two_colours) {
        EXPECT_EQ(ReadFile(dir + "/tinted.png"), ReadFile(dir + "/plain.png"));
        continue;
      }
      const retroview::testing::IndexedPng plain = ReadIndexedPng(dir + "/plain.png");
      const retroview::testing::IndexedPng tinted = ReadIndexedPng(dir + "/tinted.png");
      EXPECT_EQ(tinted.bit_depth, 1);
      ASSERT_EQ(tinted.palette.size(), 2u);
      EXPECT_EQ(tinted.palette[0], (retroview::testing::Rgb{0, 0, 0}));
      EXPECT_EQ(tinted.palette[1], tint.lit);
      EXPECT_EQ(plain.palette[1], (retroview::testing::Rgb{255, 255, 255}));
      EXPECT_EQ(tinted.pixels, plain.pixels);
      // The PCX's header palette and the GIF's colour table say the same.
      ASSERT_EQ(RunViewerArgs(dir, {"-m", m, "--monitor", tint.monitor, "-o", "t.pcx", photo}).exit_status, 0);
      ASSERT_EQ(RunViewerArgs(dir, {"-m", m, "--monitor", tint.monitor, "-o", "t.gif", photo}).exit_status, 0);
      const std::string pcx = ReadFile(dir + "/t.pcx"), gif = ReadFile(dir + "/t.gif");
      EXPECT_EQ(pcx.substr(16 + 3, 3), std::string(tint.lit.begin(), tint.lit.end()));
      EXPECT_EQ(gif.substr(13 + 3, 3), std::string(tint.lit.begin(), tint.lit.end()));
    }
  }
}

}  // namespace
}  // namespace rgbconv_testing
