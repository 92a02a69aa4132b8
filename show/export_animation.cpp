#include "show/export_animation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "capture/export_gif.h"
#include "format/rgb_header.h"
#include "render/palette/exact_palette.h"
#include "show/auto_background.h"
#include "show/export_screen.h"

namespace retroview {
namespace {

// One more colour than the largest palette: enough to tell any mode
// whether the frames have more colours than it shows.
constexpr int kSampleColors = 257;

// The RGB file of the picture's frame fitted to the screen.
Result<MemoryFile> FittedFrame(LoadedPicture& picture, const ScreenFacts& screen, int frame) {
  picture.treatment.frame = frame;
  picture.fitted.clear();
  const Result<PictureSource> source = SourceForScreen(picture, screen);
  if (!source) return Failure{source.why()};
  if (source->memory == nullptr) return Failure{"its frames cannot be held"};
  return source->memory;
}

std::string FrameFailure(int frame, const std::string& why) {
  return "frame " + std::to_string(frame + 1) + ": " + why;
}

// The frames the colours are counted on, as one RGB file of the frames one
// under another: every `step`th frame, and, where that leaves some out, a
// strip of the first colours met in any frame, so that the sample has more
// colours than a palette holds exactly where the animation has.
struct FrameSample {
  int step = 1;
  int frame_width = 0, frame_height = 0, frames = 0;
  std::vector<uint8_t> pixels;  // the sampled frames' rows, one after another
  DistinctColors colors{kSampleColors};

  bool HoldsEveryFrame() const { return step == 1; }

  // Frame k of a sample that holds every frame, as its own RGB file.
  MemoryFile Frame(int k) const {
    const size_t bytes = RgbPixelBytes(frame_width, frame_height);
    auto file = std::make_shared<std::vector<uint8_t>>(kRgbHeaderBytes + bytes);
    const auto header = EncodeRgbHeader({int16_t(frame_width), int16_t(frame_height)});
    std::copy(header.begin(), header.end(), file->begin());
    std::memcpy(file->data() + kRgbHeaderBytes, pixels.data() + size_t(k) * bytes, bytes);
    return file;
  }

  MemoryFile File() const {
    std::vector<uint8_t> strip;
    if (!HoldsEveryFrame() && !colors.Colors().empty()) {
      const size_t width = size_t(frame_width);
      const size_t rows = (colors.Colors().size() + width - 1) / width;
      for (size_t i = 0; i < rows * width; ++i) {
        const uint32_t rgb = colors.Colors()[i < colors.Colors().size() ? i : 0];
        strip.insert(strip.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      }
    }
    const size_t rows = pixels.size() / RgbPixelBytes(frame_width, 1) + strip.size() / RgbPixelBytes(frame_width, 1);
    auto file = std::make_shared<std::vector<uint8_t>>(kRgbHeaderBytes + pixels.size() + strip.size());
    const auto header = EncodeRgbHeader({int16_t(frame_width), int16_t(rows)});
    std::copy(header.begin(), header.end(), file->begin());
    std::copy(pixels.begin(), pixels.end(), file->begin() + kRgbHeaderBytes);
    std::copy(strip.begin(), strip.end(), file->begin() + std::ptrdiff_t(kRgbHeaderBytes + pixels.size()));
    return file;
  }
};

// Frames of the screen's size the sample can hold: within its bytes, and
// within the rows an RGB file has, less those of the colours' strip.
int SampledFramesAtMost(const ScreenFacts& screen) {
  const uint64_t frame_bytes = RgbPixelBytes(screen.width_px, screen.height_px);
  const int strip_rows = (kSampleColors + screen.width_px - 1) / screen.width_px;
  const uint64_t by_bytes = kAnimationSampleBytes / std::max<uint64_t>(frame_bytes, 1);
  const int by_rows = (kMaxRgbSidePx - strip_rows) / screen.height_px;
  return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(by_bytes, uint64_t(std::max(by_rows, 1)))));
}

// Every frame fitted once: its colours counted, those sampled kept.
Result<FrameSample> SampleFrames(LoadedPicture& picture, const ScreenFacts& screen) {
  FrameSample sample;
  sample.frames = picture.frames;
  const int at_most = SampledFramesAtMost(screen);
  sample.step = (picture.frames + at_most - 1) / at_most;
  for (int k = 0; k < picture.frames; ++k) {
    const Result<MemoryFile> frame = FittedFrame(picture, screen, k);
    if (!frame) return Failure{FrameFailure(k, frame.why())};
    const std::optional<RgbHeader> header = RgbFileHeader(**frame);
    if (!header) return Failure{FrameFailure(k, "it was not fitted")};
    sample.frame_width = header->width_px;
    sample.frame_height = header->height_px;
    const size_t bytes = RgbPixelBytes(header->width_px, header->height_px);
    const uint8_t* pixels = (*frame)->data() + kRgbHeaderBytes;
    for (int y = 0; y < header->height_px; ++y)
      sample.colors.CountRow(pixels + RgbPixelBytes(header->width_px, y), header->width_px);
    if (k % sample.step == 0) sample.pixels.insert(sample.pixels.end(), pixels, pixels + bytes);
  }
  return sample;
}

// Where a pixel's picture is as it was in the frame before, the pixel stays
// as it was drawn then: the diffusion carries errors from everything above
// and to the left, which would make still parts flicker.
void KeepStillPixels(VideoAdapter& screen, const VideoAdapter& before, const std::vector<uint8_t>& frame,
                     const std::vector<uint8_t>& frame_before) {
  const std::optional<RgbHeader> header = RgbFileHeader(frame);
  if (!header || frame.size() != frame_before.size()) return;
  const int width = std::min<int>(screen.width_px, header->width_px);
  const int height = std::min<int>(screen.height_px, header->height_px);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = RgbPixelAt(header->width_px, x, y);
      const size_t pixel = size_t(y) * size_t(screen.width_px) + size_t(x);
      if (std::memcmp(&frame[at], &frame_before[at], 3) == 0) screen.memory[pixel] = before.memory[pixel];
    }
}

// Puts the picture back at its frame, to be fitted anew, however the
// writing ends.
struct BackAtFrame {
  LoadedPicture& picture;
  int frame = picture.treatment.frame;
  ~BackAtFrame() {
    picture.treatment.frame = frame;
    picture.fitted.clear();
  }
};

}  // namespace

Result<AnimationFile> AnimationGif(LoadedPicture& picture, const AnimationDrawing& drawing) {
  const ScreenFacts& screen = FactsOf(drawing.mode.screen);
  const BackAtFrame back{picture};
  Result<FrameSample> sample = SampleFrames(picture, screen);
  if (!sample) return Failure{sample.why()};
  const MemoryFile sample_file = sample->File();
  PictureSource source;
  source.name = picture.name;
  source.color_numbers = picture.color_numbers;
  source.palette_sample = sample_file;
  int background = drawing.background;
  if (background == kAutoBackground && drawing.mode.color_select >= 0) {
    PictureSource all_frames = source;
    all_frames.memory = sample_file;
    background = ChooseBackground(all_frames, drawing.mode);
  }
  AnimatedGif gif(picture.loop_count);
  AnimationFile file;
  std::optional<VideoAdapter> before;
  MemoryFile frame_before;
  for (int k = 0; k < picture.frames; ++k) {
    if (sample->HoldsEveryFrame()) {
      source.memory = sample->Frame(k);
    } else {
      Result<MemoryFile> frame = FittedFrame(picture, screen, k);
      if (!frame) return Failure{FrameFailure(k, frame.why())};
      source.memory = *frame;
    }
    Result<VideoAdapter> drawn = DrawInMode(drawing.settings, drawing.interrupts, source, drawing.mode, drawing.look,
                                            background, drawing.threads);
    if (!drawn) return Failure{FrameFailure(k, drawn.why())};
    if (drawing.look.dither == Dither::diffusion && before)
      KeepStillPixels(*drawn, *before, *source.memory, *frame_before);
    const uint16_t delay = picture.frame_delays != nullptr && size_t(k) < picture.frame_delays->size()
                               ? (*picture.frame_delays)[size_t(k)]
                               : 0;
    try {
      gif.Add(TintedScreen(*drawn, drawing.tint), delay);
    } catch (const std::exception& error) {
      return Failure{error.what()};
    }
    if (k == 0) file.first_screen = *drawn;
    before = std::move(*drawn);
    frame_before = source.memory;
  }
  try {
    file.gif = gif.Finish();
  } catch (const std::exception& error) {
    return Failure{error.what()};
  }
  return file;
}

}  // namespace retroview
