// A folder given as the picture: the pictures in it, in name order (its
// subfolders' with -r); a file named twice is taken once; two pictures whose
// output names would be the same both get a file of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::RunResult;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

// A folder of pictures of several formats, with things in it that are not
// pictures or are hidden, and a subfolder.
std::string PictureFolder() {
  const std::string dir = ScratchDir();
  std::filesystem::create_directories(dir + "/photos/sub");
  std::filesystem::create_directories(dir + "/photos/.hidden");
  WriteFile(dir + "/photos/b.png", RgbPngBytes(16, 12, Pattern(16, 12, 1)));
  WriteFile(dir + "/photos/a.png", RgbPngBytes(16, 12, Pattern(16, 12, 2)));
  WriteFile(dir + "/photos/c.rgb", RgbFile(16, 12, Pattern(16, 12, 3)));
  WriteFile(dir + "/photos/notes.txt", "Urlaub 1989\n");
  WriteFile(dir + "/photos/.d.png", RgbPngBytes(16, 12, Pattern(16, 12, 4)));
  WriteFile(dir + "/photos/.hidden/e.png", RgbPngBytes(16, 12, Pattern(16, 12, 5)));
  WriteFile(dir + "/photos/sub/f.png", RgbPngBytes(16, 12, Pattern(16, 12, 6)));
  return dir;
}

TEST(FolderInput, AFolderIsThePicturesInIt) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> written;
  };
  const std::vector<Case> cases = {
      {{"photos"}, {"a.cga.png", "b.cga.png", "c.cga.png"}},
      {{"-r", "photos"}, {"a.cga.png", "b.cga.png", "c.cga.png", "f.cga.png"}},
      {{"photos/", "--recursive"}, {"a.cga.png", "b.cga.png", "c.cga.png", "f.cga.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const std::string dir = PictureFolder();
    std::vector<std::string> args = {"-o", "out/", "-m", "cga"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunViewerArgs(dir, args);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Listing(dir + "/out"), c.written);
    // Each is that picture's own screen.
    EXPECT_TRUE(ReadFile(dir + "/out/a.cga.png") == DialogueScreen(dir, "photos/a.png", *retroview::FindMode("cga")));
  }
}

// Drawn in name order: the screen drawn last, the screenshot, is that of
// the last picture by name.
TEST(FolderInput, PicturesComeInNameOrder) {
  const std::string dir = PictureFolder();
  const retroview::ModeFacts& mode = *retroview::FindMode("vga256");
  const RunResult run = RunViewerArgs(dir, {"--colors", "popular", "-m", "vga256", "-r", "photos"},
                                      {{"RETROVIEW_DISPLAY", "none"}, {"RETROVIEW_SCREENSHOT", dir + "/last.png"}});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(ReadFile(dir + "/last.png") == DialogueScreen(dir, "photos/sub/f.png", mode));
}

TEST(FolderInput, AFolderWithNoPicturesIsNamed) {
  const std::string dir = ScratchDir();
  std::filesystem::create_directories(dir + "/empty/deeper");
  WriteFile(dir + "/empty/readme.txt", "nichts\n");
  WriteFile(dir + "/pic.png", RgbPngBytes(8, 6, Pattern(8, 6, 1)));
  const RunResult alone = RunViewerArgs(dir, {"-o", "out/", "empty"});
  EXPECT_EQ(alone.exit_status, 1);
  EXPECT_EQ(alone.err, "retroview: empty: a folder with no pictures in it (-r takes those of its subfolders too)\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/out"));
  // With another picture: that one is written, and the run still failed.
  const RunResult beside = RunViewerArgs(dir, {"-o", "out/", "-m", "1", "-r", "empty", "pic.png"});
  EXPECT_EQ(beside.exit_status, 1);
  EXPECT_EQ(beside.err, "retroview: empty: a folder with no pictures in it\n");
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"pic.hercules.png"});
}

// photo.jpg and photo.png both give "photo": the later keeps its extension
// in the name; the same file name in two folders gets a number. The same
// file named twice is written once, with one line.
TEST(FolderInput, OutputNamesThatWouldClashKeepBothPictures) {
  const std::string dir = ScratchDir();
  std::filesystem::create_directories(dir + "/a");
  std::filesystem::create_directories(dir + "/b");
  WriteFile(dir + "/photo.png", RgbPngBytes(12, 9, Pattern(12, 9, 1)));
  WriteFile(dir + "/photo.jpg", RgbPngBytes(12, 9, Pattern(12, 9, 2)));  // a PNG by its bytes
  WriteFile(dir + "/a/photo.png", RgbPngBytes(12, 9, Pattern(12, 9, 3)));
  WriteFile(dir + "/b/photo.png", RgbPngBytes(12, 9, Pattern(12, 9, 4)));
  ASSERT_EQ(symlink("photo.png", (dir + "/link.png").c_str()), 0);
  const RunResult run = RunViewerArgs(dir, {"--colors", "popular", "-o", "out/", "-m", "ega", "photo.jpg", "photo.png",
                                            "a/photo.png", "b/photo.png", "./photo.png", "link.png"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err,
            "retroview: ./photo.png: the same file as photo.png, given again; taken once\n"
            "retroview: link.png: the same file as photo.png, given again; taken once\n");
  EXPECT_EQ(Listing(dir + "/out"), (std::vector<std::string>{"photo.ega.png", "photo.png-2.ega.png",
                                                             "photo.png-3.ega.png", "photo.png.ega.png"}));
  const retroview::ModeFacts& ega = *retroview::FindMode("ega");
  struct Written {
    const char* file;
    const char* picture;
  };
  for (const Written& w :
       {Written{"photo.ega.png", "photo.jpg"}, Written{"photo.png.ega.png", "photo.png"},
        Written{"photo.png-2.ega.png", "a/photo.png"}, Written{"photo.png-3.ega.png", "b/photo.png"}}) {
    SCOPED_TRACE(w.file);
    EXPECT_TRUE(ReadFile(dir + "/out/" + w.file) == DialogueScreen(dir, w.picture, ega));
  }
}

}  // namespace
}  // namespace rgbconv_testing
