// An animated GIF written as an animated GIF of the mode: read back by
// giflib for its frames, delays and loop count, and composed by ImageMagick
// as a player shows it; each frame in the mode's colours, one palette for
// all, the parts that do not move unchanged from frame to frame, and each
// frame of a mode without a palette of its own the very screen its frame
// alone makes.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "support/external_reader.h"
#include "support/run_program.h"
#include "viewer_runs.h"

namespace rgbconv_testing {
namespace {

using retroview::testing::ReadFile;
using retroview::testing::ReadPpmFrom;
using retroview::testing::RgbPicture;
using retroview::testing::ScratchDir;
using retroview::testing::WriteFile;

constexpr int kWidth = 320, kHeight = 200;  // a VGA 320x200 screen: fitted as one
constexpr int kFrames = 3;
constexpr uint16_t kDelays[kFrames] = {5, 10, 25};
constexpr uint16_t kLoops = 7;

// A 6-bit DAC level widened as the VGA's colours are.
uint8_t Dac(int level) { return uint8_t(level << 2 | level >> 4); }

// 40 colours the VGA shows exactly: 39 bands across, and a white box at
// (10 + 30k, 20) of 40x40 in frame k, in the left third alone.
std::vector<uint8_t> FrameIndices(int frame) {
  std::vector<uint8_t> indices(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool box = x >= 10 + 30 * frame && x < 50 + 30 * frame && y >= 20 && y < 60;
      indices[size_t(y) * kWidth + size_t(x)] = uint8_t(box ? 39 : x * 39 / kWidth);
    }
  return indices;
}

GifColorType PaletteColor(int i) {
  if (i == 39) return {255, 255, 255};
  return {Dac(i * 63 / 38), Dac(63 - i * 63 / 38), Dac((i * 5) % 64)};
}

int WriteToString(GifFileType* gif, const GifByteType* bytes, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(size));
  return size;
}

// An animation of `frames` 320x200 frames, written by giflib: a global
// table of 64 entries (`colors` of them used), frame k's colour numbers
// `indices(k)`, each frame whole with `delays(k)`, the loop block first.
// Where `local` gives frame k a colour, the frame has a table of its own:
// the global one with that colour added at 40.
template <typename Indices, typename Delays>
std::string GifOf(int frames, const GifColorType* colors, int num_colors, Indices indices, Delays delays,
                  GifColorType (*local)(int) = nullptr) {
  std::string file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, WriteToString, &error);
  EXPECT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(num_colors <= 64 ? 64 : 256, nullptr);
  for (int i = 0; i < num_colors; ++i) map->Colors[i] = colors[i];
  EXPECT_EQ(EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map), GIF_OK);
  const GifByteType loops[3] = {1, kLoops & 0xFF, kLoops >> 8};
  EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
  EGifPutExtensionBlock(gif, 3, loops);
  EGifPutExtensionTrailer(gif);
  for (int k = 0; k < frames; ++k) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delays(k), NO_TRANSPARENT_COLOR};
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    ColorMapObject* own = local != nullptr ? GifMakeMapObject(64, map->Colors) : nullptr;
    if (own != nullptr) own->Colors[40] = local(k);
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, own);
    if (own != nullptr) GifFreeMapObject(own);
    std::vector<uint8_t> frame = indices(k);
    for (int y = 0; y < kHeight; ++y) EGifPutLine(gif, &frame[size_t(y) * kWidth], kWidth);
  }
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(map);
  return file;
}

std::string SourceGif() {
  GifColorType colors[40];
  for (int i = 0; i < 40; ++i) colors[i] = PaletteColor(i);
  return GifOf(kFrames, colors, 40, FrameIndices, [](int k) { return int(kDelays[k]); });
}

std::vector<uint8_t> FrameRgb(int frame) {
  std::vector<uint8_t> rgb;
  for (const uint8_t i : FrameIndices(frame)) {
    const GifColorType color = PaletteColor(i);
    rgb.insert(rgb.end(), {color.Red, color.Green, color.Blue});
  }
  return rgb;
}

int ReadFromString(GifFileType* gif, GifByteType* out, int size) {
  auto* left = static_cast<std::string*>(gif->UserData);
  const size_t n = std::min(left->size(), size_t(size));
  std::memcpy(out, left->data(), n);
  left->erase(0, n);
  return int(n);
}

// What giflib reads of a written GIF: its frames' delays, its loop count
// (-1: no loop block), the size of its global table, whether any frame
// has a table of its own.
struct GifFacts {
  std::vector<int> delays;
  int loops = -1;
  int global_entries = 0;
  bool local_tables = false;
};

GifFacts ReadFacts(std::string bytes) {
  GifFacts facts;
  int error = 0;
  GifFileType* gif = DGifOpen(&bytes, ReadFromString, &error);
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib cannot read it: " << GifErrorString(gif ? gif->Error : error);
    if (gif) DGifCloseFile(gif, &error);
    return facts;
  }
  facts.global_entries = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    facts.local_tables = facts.local_tables || image.ImageDesc.ColorMap != nullptr;
    GraphicsControlBlock control{};
    facts.delays.push_back(DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime : -1);
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && image.ExtensionBlocks[e + 1].ByteCount >= 3)
        facts.loops = image.ExtensionBlocks[e + 1].Bytes[1] | image.ExtensionBlocks[e + 1].Bytes[2] << 8;
    }
  }
  DGifCloseFile(gif, &error);
  return facts;
}

// The frames as ImageMagick composes them.
std::vector<RgbPicture> ComposedFrames(const std::string& dir, const std::string& gif) {
  retroview::testing::RunOptions options;
  options.working_dir = dir;
  const auto run = retroview::testing::RunProgram(
      "/bin/sh", {"-c", "rm -f composed-*.ppm && convert '" + gif + "' -coalesce composed-%d.ppm"}, options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::vector<RgbPicture> frames;
  for (int k = 0;; ++k) {
    const std::string path = dir + "/composed-" + std::to_string(k) + ".ppm";
    if (ReadFile(path).empty()) break;
    frames.push_back(ReadPpmFrom("cat", {path}));
  }
  return frames;
}

uint32_t Packed(const retroview::testing::Rgb& pixel) {
  return uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
}

// The right half of the screen, far from the box in every frame.
bool SameRightHalf(const RgbPicture& a, const RgbPicture& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = a.width / 2; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

TEST(AnimatedGif, WrittenFrameByFrameInTheMode) {
  struct Case {
    const char* mode;
    std::vector<std::string> options;
    int entries;  // of the global table
    // Whether a channel value is one the mode shows.
    std::set<uint32_t> fixed_colors;  // empty: chosen by the mode
    bool frames_as_alone;             // each frame the screen of that frame alone
    bool exact;                       // each frame the picture's own colours
  };
  const std::vector<Case> cases = {
      {"hercules", {}, 2, {0x000000, 0xFFFFFF}, true, false},
      {"cga4", {}, 4, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}, true, false},
      {"ega", {}, 16, {}, false, false},
      {"ega", {"--dither", "diffusion"}, 16, {}, false, false},
      {"vga256", {}, 256, {}, false, true},
  };
  const std::string dir = ScratchDir();
  WriteFile(dir + "/anim.gif", SourceGif());
  for (int k = 0; k < kFrames; ++k)
    WriteFile(dir + "/frame" + std::to_string(k) + ".png", RgbPngBytes(kWidth, kHeight, FrameRgb(k)));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.options.empty() ? "" : " " + c.options[1]));
    std::vector<std::string> args = {"-m", c.mode, "-o", "out.gif", "anim.gif"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto run = RunViewerArgs(dir, args);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const GifFacts facts = ReadFacts(ReadFile(dir + "/out.gif"));
    EXPECT_EQ(facts.delays, std::vector<int>(std::begin(kDelays), std::end(kDelays)));
    EXPECT_EQ(facts.loops, kLoops);
    EXPECT_EQ(facts.global_entries, c.entries);
    EXPECT_FALSE(facts.local_tables);
    const std::vector<RgbPicture> frames = ComposedFrames(dir, "out.gif");
    ASSERT_EQ(frames.size(), size_t(kFrames));
    std::set<uint32_t> colors;
    for (int k = 0; k < kFrames; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k + 1));
      for (const auto& pixel : frames[size_t(k)].pixels) colors.insert(Packed(pixel));
      if (k > 0) {
        EXPECT_TRUE(SameRightHalf(frames[size_t(k) - 1], frames[size_t(k)]));
      }
      if (c.frames_as_alone) {
        const std::string alone = "alone" + std::to_string(k) + ".gif";
        ASSERT_EQ(RunViewerArgs(dir, {"-m", c.mode, "-o", alone, "frame" + std::to_string(k) + ".png"}).exit_status, 0);
        const RgbPicture expected = ReadPpmFrom("convert", {dir + "/" + alone, "ppm:-"});
        EXPECT_EQ(frames[size_t(k)].pixels, expected.pixels);
      }
      if (c.exact) {
        const std::vector<uint8_t> rgb = FrameRgb(k);
        ASSERT_EQ(frames[size_t(k)].pixels.size() * 3, rgb.size());
        EXPECT_EQ(std::memcmp(frames[size_t(k)].pixels.data(), rgb.data(), rgb.size()), 0);
      }
    }
    // One palette for all the frames: within the table, and the mode's.
    EXPECT_LE(colors.size(), size_t(c.entries));
    for (const uint32_t color : colors) {
      if (!c.fixed_colors.empty()) {
        EXPECT_TRUE(c.fixed_colors.count(color)) << std::hex << color;
      } else if (c.entries == 16) {
        // The EGA's 64 colours: two bits a channel.
        for (const int shift : {16, 8, 0}) EXPECT_EQ((color >> shift & 0xFF) % 0x55, 0u) << std::hex << color;
      }
    }
  }
}

TEST(AnimatedGif, EachModeOfAFolderRun) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/anim.gif", SourceGif());
  const auto run = RunViewerArgs(dir, {"-m", "1,cga4,7", "-o", "out/", "--format", "gif", "anim.gif"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (const char* mode : {"hercules", "cga4", "vga256"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(ReadFacts(ReadFile(dir + "/out/anim." + mode + ".gif")).delays.size(), size_t(kFrames));
  }
}

GifColorType BoxColor(int frame) { return {Dac(63 - frame), Dac(frame), Dac(32)}; }

// More frames than the palette is chosen on: a box in a colour of its own
// (in the frame's own table) in each of 40 frames, on bands of 40 colours,
// 80 in all, every one the VGA shows. The colours are counted on some
// frames alone, yet every frame's colours are known to be few enough, and
// each is shown exactly.
TEST(AnimatedGif, ALongAnimationKeepsEveryFramesColours) {
  constexpr int kLong = 40;
  GifColorType colors[80];
  for (int i = 0; i < 40; ++i) colors[i] = PaletteColor(i);
  for (int i = 0; i < 40; ++i) colors[40 + i] = BoxColor(i);
  const auto indices = [](int k) {
    std::vector<uint8_t> frame = FrameIndices(0);
    for (int y = 100; y < 120; ++y)
      for (int x = 4 * k; x < 4 * k + 20; ++x) frame[size_t(y) * kWidth + size_t(x)] = 40;
    return frame;
  };
  const std::string dir = ScratchDir();
  WriteFile(dir + "/long.gif", GifOf(
                                   kLong, colors, 40, indices, [](int) { return 3; }, BoxColor));
  const auto run = RunViewerArgs(dir, {"-m", "vga256", "-o", "out.gif", "long.gif"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFacts(ReadFile(dir + "/out.gif")).delays, std::vector<int>(kLong, 3));
  const std::vector<RgbPicture> frames = ComposedFrames(dir, "out.gif");
  ASSERT_EQ(frames.size(), size_t(kLong));
  for (int k = 0; k < kLong; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k + 1));
    const std::vector<uint8_t> frame = indices(k);
    bool same = true;
    for (size_t i = 0; i < frame.size() && same; ++i) {
      const GifColorType color = frame[i] == 40 ? BoxColor(k) : colors[frame[i]];
      same = frames[size_t(k)].pixels[i] == retroview::testing::Rgb{color.Red, color.Green, color.Blue};
    }
    EXPECT_TRUE(same);
  }
}

}  // namespace
}  // namespace rgbconv_testing
