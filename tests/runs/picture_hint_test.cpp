// A picture typed at the prompt in place of an RGB file: the dialogue reads
// it by its own rules, unchanged, and one line on standard error says what
// the file is and how to view it.
#include <gtest/gtest.h>

#include <string>

#include "support/png_file.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

struct HintCase {
  const char* file;
  std::string bytes;
  std::string hint;
  // What the dialogue's rules make of the bytes as an RGB file, after the menu.
  std::string after_menu;
  int exit_status;
};

TEST(PictureHint, NamesThePictureOnceAndLeavesTheDialogueAsItIs) {
  // A PNG's header reads as 20617 x 18254 pixels, more than the file holds:
  // the first row falls short. A JPEG's as a negative width and height: no
  // rows, a black screen.
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(200, 'x');
  const std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + std::string(200, 'y');
  const std::string gif = std::string("GIF89a\x10\0\x10\0", 10) + std::string(100, 'z');
  // Read as an RGB file: 12624 x 12554 pixels, far more than the file holds.
  const std::string pbm = "P1\n1 1\n1\n" + std::string(100, ' ');
  for (const HintCase& c : {
           HintCase{"photo.png", png,
                    "retroview: photo.png is a PNG picture, not an RGB file; to view it, run: retroview photo.png\n",
                    "Runtime error 100 at 0001:0030.\n", 100},
           HintCase{"photo.jpg", jpeg,
                    "retroview: photo.jpg is a JPEG picture, not an RGB file; to view it, run: retroview photo.jpg\n",
                    "", 0},
           HintCase{"anim.gif", gif,
                    "retroview: anim.gif is a GIF picture, not an RGB file; to view it, run: retroview anim.gif\n",
                    "Runtime error 100 at 0001:0030.\n", 100},
           // A name the shell would split or run is quoted in the command.
           HintCase{"x;touch PWNED;.gif", gif,
                    "retroview: x;touch PWNED;.gif is a GIF picture, not an RGB file; to view it, run: retroview "
                    "'x;touch PWNED;.gif'\n",
                    "Runtime error 100 at 0001:0030.\n", 100},
           // "FO" and "RM" make 20294 x 19794 pixels, more than the file holds.
           HintCase{"paint.lbm", std::string("FORM\0\0\0\x40ILBM", 12) + std::string(100, 'w'),
                    "retroview: paint.lbm is an IFF picture, not an RGB file; to view it, run: retroview paint.lbm\n",
                    "Runtime error 100 at 0001:0030.\n", 100},
           // A kind that is known but not opened: converting it is the way.
           HintCase{"plain.pbm", pbm,
                    "retroview: plain.pbm is a plain-text PPM/PGM, PBM or PAM picture, not an RGB file; convert it to "
                    "PNG first, then run: retroview picture.png\n",
                    "Runtime error 100 at 0001:0030.\n", 100},
       }) {
    const std::string dir = ScratchDir();
    WriteFile(dir + "/" + c.file, c.bytes);
    // Key 5 opens the file twice: the line comes once.
    for (const char* key : {"1", "5"}) {
      const RunResult run = RunDialogue(dir, std::string(c.file) + "\n" + key + "\n\n");
      // The palette road counts first: the analysis lines come before the
      // error, or around nothing.
      const std::string analysis = std::string(key) == "5" ? "\nAnalysiere das Bild ...\n" : "";
      const std::string expected_out =
          MenuTranscript() + analysis + c.after_menu + (analysis.empty() || c.exit_status != 0 ? "" : "\n");
      EXPECT_EQ(run.out, expected_out) << c.file << " key " << key;
      EXPECT_EQ(run.exit_status, c.exit_status) << c.file << " key " << key;
      EXPECT_EQ(run.err, c.hint) << c.file << " key " << key;
    }
  }
}

// Standard input and a FIFO are never looked at: what comes from them is
// read once, by the dialogue alone.
TEST(PictureHint, StandardInputIsNotLookedAt) {
  const std::string dir = ScratchDir();
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20, 'x');
  const RunResult run = RunDialogue(dir, "\n1\n" + png);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace retroview::testing
