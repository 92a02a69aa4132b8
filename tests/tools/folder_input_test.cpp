// A folder given as the picture: the pictures in it, in name order (its
// subfolders' with -r); a file named twice is taken once; two pictures whose
// output names would be the same both get a file of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "format/modes.h"
#include "picture_fixtures.h"
#include "support/run_program.h"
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
      // The subfolder mirrored: sub/f.cga.png.
      {{"-r", "photos"}, {"a.cga.png", "b.cga.png", "c.cga.png", "sub"}},
      {{"photos/", "--recursive"}, {"a.cga.png", "b.cga.png", "c.cga.png", "sub"}},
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
    if (c.args.size() > 1) {
      EXPECT_EQ(Listing(dir + "/out/sub"), std::vector<std::string>{"f.cga.png"});
    }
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

// With -r the output folder mirrors the folder's subfolders, so that the
// same name in two subfolders never clashes and each output says where its
// picture was; within one folder two pictures of one name keep the rule
// above. A link to a folder (here one back up, a loop) is not entered.
TEST(FolderInput, RecursiveOutputMirrorsTheSubfolders) {
  const std::string dir = ScratchDir();
  for (const char* folder : {"/pics/a/b", "/pics/c"}) std::filesystem::create_directories(dir + folder);
  struct Picture {
    const char* path;
    std::string bytes;
    const char* written;
  };
  const Picture pictures[] = {
      {"pics/chelsea.png", RgbPngBytes(12, 9, Pattern(12, 9, 1)), "chelsea.ega.png"},
      {"pics/a/chelsea.png", RgbPngBytes(12, 9, Pattern(12, 9, 2)), "a/chelsea.png.ega.png"},
      {"pics/a/chelsea.jpg", RgbPngBytes(12, 9, Pattern(12, 9, 3)), "a/chelsea.ega.png"},  // a PNG by its bytes
      {"pics/a/b/chelsea.png", RgbPngBytes(12, 9, Pattern(12, 9, 4)), "a/b/chelsea.ega.png"},
      {"pics/c/chelsea.png", RgbPngBytes(12, 9, Pattern(12, 9, 5)), "c/chelsea.ega.png"},
  };
  for (const Picture& picture : pictures) WriteFile(dir + "/" + picture.path, picture.bytes);
  ASSERT_EQ(symlink("..", (dir + "/pics/a/loop").c_str()), 0);
  const RunResult run = RunViewerArgs(dir, {"--colors", "popular", "-o", "out/", "-m", "ega", "-r", "pics"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Listing(dir + "/out"), (std::vector<std::string>{"a", "c", "chelsea.ega.png"}));
  EXPECT_EQ(Listing(dir + "/out/a"), (std::vector<std::string>{"b", "chelsea.ega.png", "chelsea.png.ega.png"}));
  const retroview::ModeFacts& ega = *retroview::FindMode("ega");
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.written);
    EXPECT_TRUE(ReadFile(dir + "/out/" + picture.written) == DialogueScreen(dir, picture.path, ega));
  }
}

// A link laid in the output folder at a name retroview makes is replaced by
// the file, never written through, and a link at a subfolder's name is not
// entered: the pictures that would go there are named, and the run fails.
// Where the user named the output file, a link there is written through.
TEST(FolderInput, ALinkInTheOutputFolderIsNeverWrittenThrough) {
  const std::string dir = ScratchDir();
  for (const char* folder : {"/pics/a", "/out", "/elsewhere"}) std::filesystem::create_directories(dir + folder);
  WriteFile(dir + "/pics/in.png", RgbPngBytes(12, 9, Pattern(12, 9, 1)));
  WriteFile(dir + "/pics/a/deep.png", RgbPngBytes(12, 9, Pattern(12, 9, 2)));
  WriteFile(dir + "/victim.txt", "keep me\n");
  ASSERT_EQ(symlink("../victim.txt", (dir + "/out/in.vga256.png").c_str()), 0);
  ASSERT_EQ(symlink("../victim.txt", (dir + "/out/in.vga256.gpl").c_str()), 0);
  ASSERT_EQ(symlink("../elsewhere", (dir + "/out/a").c_str()), 0);
  const RunResult run = RunViewerArgs(dir, {"-o", "out/", "-m", "7", "--palette", "gpl", "-r", "pics"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "retroview: out/a/deep.vga256.png: the folder out/a is a link; not followed\n");
  EXPECT_EQ(ReadFile(dir + "/victim.txt"), "keep me\n");
  EXPECT_TRUE(Listing(dir + "/elsewhere").empty());
  struct stat written {};
  ASSERT_EQ(lstat((dir + "/out/in.vga256.png").c_str(), &written), 0);
  EXPECT_TRUE(S_ISREG(written.st_mode));
  ASSERT_EQ(lstat((dir + "/out/in.vga256.gpl").c_str(), &written), 0);
  EXPECT_TRUE(S_ISREG(written.st_mode));
  ASSERT_EQ(symlink("victim.txt", (dir + "/named.png").c_str()), 0);
  const RunResult named = RunViewerArgs(dir, {"-o", "named.png", "-m", "7", "pics/in.png"});
  EXPECT_EQ(named.exit_status, 0) << named.err;
  EXPECT_TRUE(ReadFile(dir + "/victim.txt") == ReadFile(dir + "/out/in.vga256.png"));
}

// A picture or a subfolder that cannot be read is named, and the run fails,
// as for a picture named by itself; the others are written. Root reads
// everything, so as root the run is made as the user nobody.
TEST(FolderInput, WhatCannotBeReadInAFolderIsNamed) {
  const bool as_root = geteuid() == 0;
  if (as_root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to run as another user";
  const std::string dir = ScratchDir();
  std::filesystem::create_directories(dir + "/pics/locked");
  std::filesystem::create_directories(dir + "/out");
  WriteFile(dir + "/pics/open.png", RgbPngBytes(12, 9, Pattern(12, 9, 1)));
  WriteFile(dir + "/pics/secret.png", RgbPngBytes(12, 9, Pattern(12, 9, 2)));
  WriteFile(dir + "/pics/locked/hidden.png", RgbPngBytes(12, 9, Pattern(12, 9, 3)));
  for (const char* path : {"", "/pics"}) chmod((dir + path).c_str(), 0755);
  chmod((dir + "/out").c_str(), 0777);
  chmod((dir + "/pics/open.png").c_str(), 0644);
  chmod((dir + "/pics/secret.png").c_str(), 0);
  chmod((dir + "/pics/locked").c_str(), 0);
  std::vector<std::string> args = {"-o", "out/", "-m", "1", "-r", "pics"};
  std::string program = RETROVIEW_BINARY;
  if (as_root) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  const RunResult run = retroview::testing::RunProgram(program, args, options);
  chmod((dir + "/pics/locked").c_str(), 0755);  // for the next run's clean-up
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "retroview: pics/locked: cannot read the folder: Permission denied\n"
            "retroview: pics/secret.png: cannot open: Permission denied\n");
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"open.hercules.png"});
}

// Every picture's screens depend on the picture and the options alone, so a
// folder can be spread over machines with GNU parallel, one job a folder
// (a folder's pictures stay together, so their names are the batch's), as
// the README shows: the files are byte for byte one batch's, and a rerun
// with --no-overwrite skips what is done. Here on this machine alone (the
// host ":"), which needs no ssh.
TEST(FolderInput, GnuParallelOverTheFoldersWritesWhatOneBatchWrites) {
  if (system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs GNU parallel";
  const std::string dir = ScratchDir();
  for (const char* folder : {"/pics/a/b", "/pics/c", "/pics/.hidden"})
    std::filesystem::create_directories(dir + folder);
  WriteFile(dir + "/pics/top.png", RgbPngBytes(12, 9, Pattern(12, 9, 1)));
  WriteFile(dir + "/pics/a/photo.png", RgbPngBytes(12, 9, Pattern(12, 9, 2)));
  WriteFile(dir + "/pics/a/photo.jpg", RgbPngBytes(12, 9, Pattern(12, 9, 3)));
  WriteFile(dir + "/pics/a/b/deep.png", RgbPngBytes(12, 9, Pattern(12, 9, 4)));
  WriteFile(dir + "/pics/c/other.png", RgbPngBytes(12, 9, Pattern(12, 9, 5)));
  WriteFile(dir + "/pics/.hidden/no.png", RgbPngBytes(12, 9, Pattern(12, 9, 6)));
  const RunResult batch = RunViewerArgs(dir + "/pics", {"-o", "../batch/", "-m", "1,7", "-r", "."});
  ASSERT_EQ(batch.exit_status, 0) << batch.err;
  retroview::testing::RunOptions options;
  options.working_dir = dir + "/pics";
  const std::string script =
      "find . -type f -not -path '*/.*' -printf '%h\\n' | sort -u | "
      "parallel --will-cite --halt now,fail=1 -S : \"$0\" -o ../spread/{}/ -m 1,7 --no-overwrite {}";
  const RunResult spread = retroview::testing::RunProgram("/bin/sh", {"-c", script, RETROVIEW_BINARY}, options);
  ASSERT_EQ(spread.exit_status, 0) << spread.err;
  EXPECT_EQ(spread.err, "");
  const auto files = [](const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file()) found.push_back(entry.path().lexically_relative(root).string());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> written = files(dir + "/batch");
  EXPECT_EQ(written, files(dir + "/spread"));
  EXPECT_EQ(written.size(), 10u);
  for (const std::string& file : written) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(ReadFile(dir + "/batch/" + file) == ReadFile(dir + "/spread/" + file));
  }
  // A rerun finds everything done and writes nothing.
  const auto before = std::filesystem::last_write_time(dir + "/spread/a/photo.png.vga256.png");
  const RunResult again = retroview::testing::RunProgram("/bin/sh", {"-c", script, RETROVIEW_BINARY}, options);
  EXPECT_EQ(again.exit_status, 0) << again.err;
  EXPECT_EQ(std::filesystem::last_write_time(dir + "/spread/a/photo.png.vga256.png"), before);
}

}  // namespace
}  // namespace rgbconv_testing
