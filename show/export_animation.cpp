#include "show/export_animation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "capture/export_gif.h"
#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/screen_file.h"
#include "render/palette/exact_palette.h"
#include "show/auto_background.h"
#include "show/export_screen.h"

namespace retroview {
namespace {

// One more colour than the largest palette: enough to tell any mode
// whether the frames have more colours than it shows.
constexpr int kSampleColors = 257;

// The picture's frames fitted to the screen one after another, each
// decoded once: composed in turn, then fitted as the picture's own frame
// would be, with the pixels' shape its file gives.
class FittedFrames {
 public:
  FittedFrames(const LoadedPicture& picture, const ScreenFacts& screen) : picture_(picture), screen_(screen) {}

  // The next frame's RGB file; or why there is none.
  Result<MemoryFile> Next() {
    try {
      if (!sequence_) {
        if (picture_.bytes != nullptr)
          OpenPictureStream(std::span<const uint8_t>(*picture_.bytes), stream_);
        else
          OpenPictureStream(picture_.argument, picture_.signal_fd, stream_);
        sequence_.emplace(stream_);
      }
      // A huge picture is reduced as it is for a screen alone: to what
      // still leaves twice the screen.
      if (!sequence_->Next(frame_, {{2 * screen_.width_px, 2 * screen_.height_px}}))
        return Failure{"the file has fewer frames than were counted"};
      const std::string head =
          "P6\n" + std::to_string(frame_.size.width_px) + " " + std::to_string(frame_.size.height_px) + "\n255\n";
      std::vector<uint8_t> ppm(head.begin(), head.end());
      ppm.insert(ppm.end(), frame_.rgb.begin(), frame_.rgb.end());
      Treatment treatment = picture_.treatment;
      treatment.frame = 0;
      if (!treatment.stored_pixel_shape) treatment.stored_pixel_shape = frame_.pixel_shape;
      return MemoryFile(std::make_shared<const std::vector<uint8_t>>(RgbFileForScreen(ppm, screen_, treatment)));
    } catch (const PictureError& error) {
      return Failure{error.what()};
    } catch (const PictureInterrupted&) {
      EndByPendingTermination(Interrupts{picture_.signal_fd});
    } catch (const std::bad_alloc&) {
      return Failure{"not enough memory to fit it to the screen"};
    }
  }

 private:
  const LoadedPicture& picture_;
  const ScreenFacts& screen_;
  PictureStream stream_;
  std::optional<GifFrameSequence> sequence_;
  ComposedFrame frame_;
};

std::string FrameFailure(int frame, const std::string& why) {
  return "frame " + std::to_string(frame + 1) + ": " + why;
}

// The fitted frames kept from the first pass over them: every frame where
// they all fit in kAnimationSampleBytes, so that none is decoded again;
// and the frames the colours are counted on, every `step`th of them, one
// under another as one RGB file of at most kAnimationCountedPixels (each frame's
// road counts it again), with, where that leaves frames out, a strip of the
// first colours met in any frame, so that the sample has more colours than
// a palette holds exactly where the animation has.
struct FrameSample {
  int step = 1;
  int frame_width = 0, frame_height = 0;
  std::vector<MemoryFile> held;  // every frame, or none
  std::vector<uint8_t> counted;  // the counted frames' rows, one after another
  DistinctColors colors{kSampleColors};

  MemoryFile File() const {
    std::vector<uint8_t> strip;
    if (step > 1 && !colors.Colors().empty()) {
      const size_t width = size_t(frame_width);
      const size_t rows = (colors.Colors().size() + width - 1) / width;
      for (size_t i = 0; i < rows * width; ++i) {
        const uint32_t rgb = colors.Colors()[i < colors.Colors().size() ? i : 0];
        strip.insert(strip.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      }
    }
    const size_t row_bytes = RgbPixelBytes(frame_width, 1);
    const size_t rows = (counted.size() + strip.size()) / row_bytes;
    auto file = std::make_shared<std::vector<uint8_t>>(kRgbHeaderBytes + counted.size() + strip.size());
    const auto header = EncodeRgbHeader({int16_t(frame_width), int16_t(rows)});
    std::copy(header.begin(), header.end(), file->begin());
    std::copy(counted.begin(), counted.end(), file->begin() + kRgbHeaderBytes);
    std::copy(strip.begin(), strip.end(), file->begin() + std::ptrdiff_t(kRgbHeaderBytes + counted.size()));
    return file;
  }
};

// Frames of the screen's size the counting sample takes at most: within
// its pixels, and within the rows an RGB file has, less those of the
// colours' strip.
int CountedFramesAtMost(const ScreenFacts& screen) {
  const uint64_t frame_pixels = uint64_t(screen.width_px) * uint64_t(screen.height_px);
  const int strip_rows = (kSampleColors + screen.width_px - 1) / screen.width_px;
  const uint64_t by_pixels = kAnimationCountedPixels / std::max<uint64_t>(frame_pixels, 1);
  const int by_rows = (kMaxRgbSidePx - strip_rows) / screen.height_px;
  return static_cast<int>(std::max<uint64_t>(1, std::min<uint64_t>(by_pixels, uint64_t(std::max(by_rows, 1)))));
}

// Every frame fitted once: its colours counted, those sampled kept, and
// all kept where they fit.
Result<FrameSample> SampleFrames(const LoadedPicture& picture, const ScreenFacts& screen) {
  FrameSample sample;
  const int at_most = CountedFramesAtMost(screen);
  sample.step = (picture.frames + at_most - 1) / at_most;
  const bool hold =
      uint64_t(picture.frames) * RgbPixelBytes(screen.width_px, screen.height_px) <= kAnimationSampleBytes;
  FittedFrames fitted(picture, screen);
  for (int k = 0; k < picture.frames; ++k) {
    const Result<MemoryFile> frame = fitted.Next();
    if (!frame) return Failure{FrameFailure(k, frame.why())};
    const std::optional<RgbHeader> header = RgbFileHeader(**frame);
    if (!header) return Failure{FrameFailure(k, "it was not fitted")};
    sample.frame_width = header->width_px;
    sample.frame_height = header->height_px;
    const size_t bytes = RgbPixelBytes(header->width_px, header->height_px);
    const uint8_t* pixels = (*frame)->data() + kRgbHeaderBytes;
    for (int y = 0; y < header->height_px; ++y)
      sample.colors.CountRow(pixels + RgbPixelBytes(header->width_px, y), header->width_px);
    if (k % sample.step == 0) sample.counted.insert(sample.counted.end(), pixels, pixels + bytes);
    if (hold) sample.held.push_back(*frame);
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

}  // namespace

Result<AnimationFile> AnimationGif(const LoadedPicture& picture, const AnimationDrawing& drawing) {
  const ScreenFacts& screen = FactsOf(drawing.mode.screen);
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
  FittedFrames fitted(picture, screen);
  AnimatedGif gif(picture.loop_count);
  AnimationFile file;
  std::optional<VideoAdapter> before;
  MemoryFile frame_before;
  for (int k = 0; k < picture.frames; ++k) {
    if (!sample->held.empty()) {
      source.memory = std::exchange(sample->held[size_t(k)], nullptr);
    } else {
      Result<MemoryFile> frame = fitted.Next();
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
