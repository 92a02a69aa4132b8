// An animated GIF's later frames, composed as a player shows them: each over
// what the frame before left, as that frame's disposal says, transparency
// on black. ImageMagick writes the animation and, coalesced, the frames as
// it shows them; each must decode to the same pixels.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "picture/decode.h"
#include "picture/input_stream.h"
#include "picture/rows.h"
#include "support/external_reader.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

// `command` run by the shell in `dir`; the test fails with its complaint.
void Shell(const std::string& dir, const std::string& command) {
  RunOptions options;
  options.working_dir = dir;
  const RunResult run = RunProgram("/bin/sh", {"-c", command}, options);
  ASSERT_EQ(run.exit_status, 0) << command << ": " << run.err;
}

// The exit status of `body` run in a child process that stops at five
// seconds of processor time and (but under the sanitizer, which reserves
// more address space than that) at 512 MB of memory; -1 where it went past
// its time. An exception in `body` is exit status 2.
int StatusInBoundedChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit processor{5, 5};
    setrlimit(RLIMIT_CPU, &processor);
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit memory{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &memory);
#endif
    try {
      _exit(body());
    } catch (...) {
      _exit(2);
    }
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Picture DecodedFrame(const std::string& path, int frame) {
  PictureStream stream;
  OpenPictureStream(path, -1, stream);
  const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream, frame);
  PictureCollector collector(decoder->size);
  decoder->ReadRows(collector);
  return collector.picture;
}

// Five frames on a 16x10 screen: a gradient with a transparent hole; a blue
// box at +2+1 cleared to the background after it; a yellow one at +5+4 with
// a transparent column, undone after it (to what the blue box's clearing
// left); a lime half over everything, the other half transparent, left in
// place; a small magenta box at the bottom right corner.
constexpr const char* kFrames =
    " -dispose none \\( -size 16x10 gradient:red-blue \\( -size 16x10 xc:white -fill black"
    " -draw 'rectangle 3,2 6,5' \\) -alpha off -compose CopyOpacity -composite -repage 16x10+0+0 \\)"
    " -dispose background \\( -size 5x4 xc:blue -repage 16x10+2+1 \\)"
    " -dispose previous \\( -size 6x3 xc:yellow \\( -size 6x3 xc:white -fill black -draw 'line 2,0 2,2' \\) -alpha off "
    "-compose CopyOpacity -composite"
    " -repage 16x10+5+4 \\)"
    " -dispose none \\( -size 16x10 xc:none -fill lime -draw 'rectangle 0,0 7,9' -repage 16x10+0+0 \\)"
    " \\( -size 3x2 xc:magenta -repage 16x10+13+8 \\)";
constexpr int kFrameCount = 5;

TEST(GifFrames, EachFrameComposedAsAPlayerShowsIt) {
  struct Case {
    const char* what;
    const char* options;
  };
  const Case cases[] = {{"rows in order", ""}, {"interlaced", "-interlace GIF"}};
  const std::string dir = ScratchDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shell(dir, "rm -f frame-*.ppm && convert -delay 10" + std::string(kFrames) + " " + c.options +
                   " anim.gif && convert anim.gif -coalesce -background black -alpha remove frame-%d.ppm");
    const std::string path = dir + "/anim.gif";
    {
      PictureStream stream;
      OpenPictureStream(path, -1, stream);
      EXPECT_EQ(CountGifFrames(stream), kFrameCount);
    }
    for (int frame = 0; frame < kFrameCount; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      const RgbPicture expected = ReadPpmFrom("cat", {dir + "/frame-" + std::to_string(frame) + ".ppm"});
      const Picture got = DecodedFrame(path, frame);
      ASSERT_EQ(got.width_px, expected.width);
      ASSERT_EQ(got.height_px, expected.height);
      std::vector<uint8_t> expected_rgb;
      for (const Rgb& pixel : expected.pixels) expected_rgb.insert(expected_rgb.end(), pixel.begin(), pixel.end());
      EXPECT_EQ(got.rgb, expected_rgb);
    }
    // Gone through one after another, each decoded once, the frames are
    // the same.
    PictureStream stream;
    OpenPictureStream(path, -1, stream);
    GifFrameSequence sequence(stream);
    ComposedFrame frame;
    int frames = 0;
    for (; sequence.Next(frame); ++frames) {
      SCOPED_TRACE("frame " + std::to_string(frames) + " in sequence");
      const Picture alone = DecodedFrame(path, frames);
      EXPECT_EQ(frame.size.width_px, alone.width_px);
      EXPECT_EQ(frame.size.height_px, alone.height_px);
      EXPECT_EQ(frame.rgb, alone.rgb);
    }
    EXPECT_EQ(frames, kFrameCount);
    // The frames are told apart: a decoder that always gave the first would
    // pass the comparison only if ImageMagick's frames were all alike.
    EXPECT_NE(DecodedFrame(path, 1).rgb, DecodedFrame(path, 0).rgb);
    EXPECT_NE(DecodedFrame(path, 3).rgb, DecodedFrame(path, 2).rgb);
    try {
      DecodedFrame(path, kFrameCount);
      ADD_FAILURE() << "a frame past the last was read";
    } catch (const PictureError& error) {
      EXPECT_STREQ(error.what(), "not a readable GIF: it has no frame 6, only 5");
    }
  }
}

// Counting stops at damage, keeping the frames before it; what is no GIF
// has none.
TEST(GifFrames, CountedUpToDamage) {
  const std::string dir = ScratchDir();
  Shell(dir, "convert -delay 10" + std::string(kFrames) + " anim.gif");
  const std::string whole = ReadFile(dir + "/anim.gif");
  // Cut inside the last frame's pixels: the trailer and a few bytes before it.
  WriteFile(dir + "/cut.gif", whole.substr(0, whole.size() - 3));
  WriteFile(dir + "/not.gif", "GIF89a");
  struct Case {
    const char* file;
    int frames;
  };
  for (const Case& c : {Case{"cut.gif", kFrameCount - 1}, Case{"not.gif", 0}}) {
    SCOPED_TRACE(c.file);
    PictureStream stream;
    OpenPictureStream(dir + "/" + c.file, -1, stream);
    EXPECT_EQ(CountGifFrames(stream), c.frames);
  }
}

// Three 1x1 frames on a logical screen of 32767x32767, each undone after it
// ("restore previous"): a later frame is composed on the part its frames
// cover, not on the whole screen (3.2 GB, and a copy of it for the undoing),
// so that it decodes within a small memory limit. The picture is the
// frames' union, from (5,5) to (30000,32000); black where no frame draws.
// In a child process of its own, under that limit.
TEST(GifFrames, ALaterFrameOnAHugeScreenHoldsOnlyWhatItsFramesCover) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
  const std::string dir = ScratchDir();
  Shell(dir,
        "convert -dispose previous \\( -size 1x1 xc:red -repage 32767x32767+5+5 \\)"
        " \\( -size 1x1 xc:lime -repage 32767x32767+30000+7 \\)"
        " \\( -size 1x1 xc:blue -repage 32767x32767+9+32000 \\) big.gif");
  struct Checked : RowSink {
    int y = 0;
    bool right = true;
    void Row(const uint8_t* rgb) override {
      if (y == 0 || y == 2 || y == 31995) {
        for (int x = 0; x < 29996; ++x) {
          const bool blue = y == 31995 && x == 4;
          const uint8_t* pixel = rgb + 3 * x;
          if (pixel[0] != 0 || pixel[1] != 0 || pixel[2] != (blue ? 255 : 0)) right = false;
        }
      }
      ++y;
    }
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
    try {
      PictureStream stream;
      OpenPictureStream(dir + "/big.gif", -1, stream);
      const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream, 2);
      Checked rows;
      decoder->ReadRows(rows);
      const PictureSize size = decoder->size;
      _exit(rows.right && rows.y == 31996 && size.width_px == 29996 && size.height_px == 31996 ? 0 : 1);
    } catch (...) {
      _exit(2);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong pixels; 2: it did not decode within 512 MB";
}

// The same screen with three 1x1 frames side by side: each frame
// is the frames' union, 3x1, so that it costs what they draw and not the
// 32767 rows of the screen. A child of its own stops at a few seconds of
// processor time, and at a small memory limit.
TEST(GifFrames, FramesOnAHugeScreenAreTheirUnion) {
  const std::string dir = ScratchDir();
  Shell(dir,
        "convert -dispose previous \\( -size 1x1 xc:red -repage 32767x32767+0+0 \\)"
        " \\( -size 1x1 xc:lime -repage 32767x32767+1+0 \\)"
        " \\( -size 1x1 xc:blue -repage 32767x32767+2+0 \\) small.gif");
  const std::vector<uint8_t> shown[] = {
      {255, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 255, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 255}};
  for (int frame = 0; frame < 3; ++frame) {
    struct Kept : RowSink {
      std::vector<std::vector<uint8_t>> rows;
      size_t width = 0;
      void Row(const uint8_t* rgb) override { rows.emplace_back(rgb, rgb + 3 * width); }
    };
    const int status = StatusInBoundedChild([&] {
      PictureStream stream;
      OpenPictureStream(dir + "/small.gif", -1, stream);
      const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream, frame);
      if (decoder->size.width_px != 3 || decoder->size.height_px != 1) return 1;
      Kept rows;
      rows.width = 3;
      decoder->ReadRows(rows);
      return rows.rows.size() == 1 && rows.rows[0] == shown[frame] ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "frame " << frame + 1
                         << ": 1: wrong size or pixels; 2: it did not decode; -1: past its processor time";
  }
}

// Frames far apart on a huge screen, asked for at about 1000x1000: the
// union, 32001x32001, is handed on at 1/32 of it (1001x1001), each pixel
// the mean of its block, and only what the frames drew costs anything, so
// that a frame costs what is shown, never the black between them. A red
// 4x4 at the top left, then a lime 8x8 reaching one pixel past the last
// whole block both ways: the blocks at the right and bottom edges hold the
// one column and row the picture leaves them. In a child that stops at a
// few seconds of processor time (handing on the union whole takes more),
// and at a small memory limit.
TEST(GifFrames, AHugePictureIsHandedOnAtTheSizeItIsShown) {
  const std::string dir = ScratchDir();
  Shell(dir,
        "convert -dispose none \\( -size 4x4 xc:red -repage 32767x32767+0+0 \\)"
        " \\( -size 8x8 xc:lime -repage 32767x32767+31993+31993 \\) far.gif");
  struct Lit {
    int x, y;
    uint8_t red, green;
  };
  // 16 red pixels of the 1024 in a block: (16 x 255 + 512) / 1024 = 4. Of
  // lime, 7x7 in the last whole block (12), 7 of the 32 in each edge block
  // beside it (56), and the corner block its one pixel.
  const std::vector<Lit> lit[] = {
      {{0, 0, 4, 0}},
      {{0, 0, 4, 0}, {999, 999, 0, 12}, {1000, 999, 0, 56}, {999, 1000, 0, 56}, {1000, 1000, 0, 255}},
  };
  for (int frame = 0; frame < 2; ++frame) {
    const int status = StatusInBoundedChild([&] {
      PictureStream stream;
      OpenPictureStream(dir + "/far.gif", -1, stream);
      const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream, frame);
      decoder->ShrinkWhileDecoding({{1000, 1000}});
      if (decoder->full_size != PictureSize{32001, 32001} || decoder->size != PictureSize{1001, 1001}) return 1;
      PictureCollector collector(decoder->size);
      decoder->ReadRows(collector);
      std::vector<uint8_t> expected(collector.picture.rgb.size(), 0);
      for (const Lit& pixel : lit[frame]) {
        expected[3 * (size_t(pixel.y) * 1001 + size_t(pixel.x))] = pixel.red;
        expected[3 * (size_t(pixel.y) * 1001 + size_t(pixel.x)) + 1] = pixel.green;
      }
      return collector.picture.rgb == expected ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "frame " << frame + 1
                         << ": 1: not reduced; 2: it did not decode; 3: wrong pixels; -1: past its processor time";
  }
}

}  // namespace
}  // namespace retroview::testing
