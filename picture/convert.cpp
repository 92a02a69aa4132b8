#include "picture/convert.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/fit.h"
#include "picture/orientation.h"
#include "picture/resample.h"

namespace retroview {
namespace {

PictureSize Swapped(PictureSize size) { return {size.height_px, size.width_px}; }

// Lays each row on black at the screen's size, with the black rows above
// and below given out before the first row and after the last; a row or a
// side that spills over the screen (a picture that covers it) is cut, as
// much on each side as can be.
class Framer : public RowSink {
 public:
  Framer(PictureSize inner, PictureSize screen, RowSink& next)
      : inner_(inner),
        screen_(screen),
        left_((screen.width_px - inner.width_px) / 2),
        top_((screen.height_px - inner.height_px) / 2),
        bottom_(screen.height_px - inner.height_px - top_),
        next_(next),
        row_(RgbPixelBytes(screen.width_px, 1), 0) {}

  void Row(const uint8_t* rgb) override {
    if (rows_ == 0) BlackRows(top_);
    const int y = top_ + rows_;
    if (y >= 0 && y < screen_.height_px) {
      const int from = std::max(-left_, 0);
      const int width = std::min(inner_.width_px - from, screen_.width_px);
      std::memcpy(row_.data() + RgbPixelBytes(std::max(left_, 0), 1), rgb + RgbPixelBytes(from, 1),
                  RgbPixelBytes(width, 1));
      next_.Row(row_.data());
    }
    if (++rows_ == inner_.height_px) BlackRows(bottom_);
  }

 private:
  void BlackRows(int count) {
    const std::vector<uint8_t> black(row_.size(), 0);
    for (int i = 0; i < count; ++i) next_.Row(black.data());
  }

  PictureSize inner_, screen_;
  int left_, top_, bottom_;
  RowSink& next_;
  std::vector<uint8_t> row_;  // the margins stay black
  int rows_ = 0;
};

// The size the conversion asks for, or the picture's own, for a picture of
// `upright` size whose pixels have `pixel_shape` (upright as well).
PictureSize ScaledSize(PictureSize upright, PictureSize pixel_shape, const Conversion& conversion) {
  if (conversion.fit_screen == nullptr && !conversion.exact_size) return upright;
  if (upright.width_px == 0 || upright.height_px == 0) {
    throw PictureError("has no pixels to scale (" + SizeText(upright.width_px, upright.height_px) + ")");
  }
  if (conversion.fit_screen == nullptr) return *conversion.exact_size;
  const long long width = static_cast<long long>(upright.width_px) * pixel_shape.width_px;
  const long long height = static_cast<long long>(upright.height_px) * pixel_shape.height_px;
  return conversion.treatment.cover ? CoverScreen(width, height, *conversion.fit_screen)
                                    : FitToScreen(width, height, *conversion.fit_screen);
}

// Twice the size the picture is scaled to, both ways: the least a decoder
// that shrinks while it decodes must leave, so that every pixel of the
// result is still the average of several decoded ones.
PictureSize TwiceThe(PictureSize scaled) { return {2 * scaled.width_px, 2 * scaled.height_px}; }

PictureSize Larger(PictureSize a, PictureSize b) {
  return {std::max(a.width_px, b.width_px), std::max(a.height_px, b.height_px)};
}

// The rows of `decoder`, scaled to `size` unless they have it, to `sink`.
void ReadScaled(PictureDecoder& decoder, PictureSize size, RowSink& sink, FitLight light) {
  if (size == decoder.size) {
    decoder.ReadRows(sink);
    return;
  }
  Resampler resampler(decoder.size, size, sink, light);
  decoder.ReadRows(resampler);
}

// Hands every row to each of several sinks. Those that shrink it take its
// samples in their light, made once for all of them.
class RowFanOut : public RowSink {
 public:
  RowFanOut(std::vector<RowSink*> sinks, std::vector<Resampler*> shrinkers, size_t samples)
      : sinks_(std::move(sinks)), shrinkers_(std::move(shrinkers)), values_(shrinkers_.empty() ? 0 : samples) {}
  void Row(const uint8_t* rgb) override {
    if (!shrinkers_.empty()) {
      SamplesInLight(shrinkers_.front()->Light(), rgb, values_.size(), values_.data());
      for (Resampler* shrinker : shrinkers_) shrinker->LightRow(values_.data());
    }
    for (RowSink* sink : sinks_) sink->Row(rgb);
  }

 private:
  std::vector<RowSink*> sinks_;
  std::vector<Resampler*> shrinkers_;  // all in one light
  std::vector<uint16_t> values_;
};

// One screen's share of a reading: scaled, then laid on black.
struct ScreenPipeline {
  ScreenPipeline(PictureSize source, PictureSize scaled, PictureSize screen, PictureOutput& output,
                 const Treatment& treatment)
      : framer(scaled, screen, output) {
    RowSink* next = &framer;
    if (!treatment.adjustments.Identity()) next = &adjuster.emplace(treatment.adjustments, scaled.width_px, framer);
    if (scaled != source) resampler.emplace(source, scaled, *next, treatment.light);
    entry = resampler ? static_cast<RowSink*>(&*resampler) : next;
  }
  RowSink& Entry() { return *entry; }
  Framer framer;
  std::optional<Adjuster> adjuster;
  std::optional<Resampler> resampler;
  RowSink* entry;
};

// A picture already in memory, read as a decoder reads one.
struct HeldPicture : PictureDecoder {
  explicit HeldPicture(Picture held) : picture(std::move(held)) {
    size = full_size = {picture.width_px, picture.height_px};
  }
  void ReadRows(RowSink& sink) override { ReplayRows(picture, sink); }
  Picture picture;
};

// The whole picture of `decoder`, held.
std::unique_ptr<PictureDecoder> HoldWhole(PictureDecoder& decoder) {
  PictureCollector whole(decoder.size);
  decoder.ReadRows(whole);
  auto held = std::make_unique<HeldPicture>(std::move(whole.picture));
  held->pixel_shape = decoder.pixel_shape;
  held->orientation = decoder.orientation;
  return held;
}

// The picture's decoder for fitting it to `screens`, its pixels' shape
// taken by the rule. A picture whose size is a screen's times a block may be
// that screen enlarged: its rows are looked at first, and where every block
// is one colour the screen itself (one pixel a block) is what is fitted. Where
// they are not, the picture is read again from the start (held whole first
// where its input cannot be read twice, a pipe). Blocks of several sizes may
// hold (a flat 640x400 is 320x200 doubled, and 640x200 doubled down): the
// screen fitted to is taken where it is one of them, else the coarsest; for
// several screens at once that cannot be, and nullptr says so, the rows read.
std::unique_ptr<PictureDecoder> OpenForFitting(PictureStream& stream, const Treatment& treatment,
                                               std::span<const ScreenFacts* const> screens) {
  const auto open = [&]() {
    std::unique_ptr<PictureDecoder> opened = OpenPicture(stream, DecodeChoice{treatment.frame, treatment.text_rows});
    if (treatment.stored_pixel_shape) opened->pixel_shape = *treatment.stored_pixel_shape;
    return opened;
  };
  std::unique_ptr<PictureDecoder> decoder = open();
  const bool turns = OrientationSwapsSides(decoder->orientation);
  const auto upright = [turns](PictureSize size) { return turns ? Swapped(size) : size; };
  const std::vector<BlockFactors> candidates =
      decoder->orientation == 1 ? BlockCandidates(decoder->size, treatment.pixels) : std::vector<BlockFactors>{};
  if (!candidates.empty()) {
    const bool again = CanReadAgain(stream);
    if (!again) decoder = HoldWhole(*decoder);
    std::vector<Picture> held;
    try {
      BlockReducer reducer(decoder->size, candidates);
      decoder->ReadRows(reducer);
      held = std::move(reducer).Screens();
    } catch (const BlockReducer::NoBlocks&) {
    }
    const auto is_screen = [&](const Picture& picture) {
      return std::any_of(screens.begin(), screens.end(), [&](const ScreenFacts* screen) {
        return screen->width_px == picture.width_px && screen->height_px == picture.height_px;
      });
    };
    if (held.size() > 1 && screens.size() > 1) return nullptr;
    if (!held.empty()) {
      const auto chosen = std::find_if(held.begin(), held.end(), is_screen);
      decoder = std::make_unique<HeldPicture>(std::move(chosen != held.end() ? *chosen : held.front()));
    } else if (again) {
      ReadAgain(stream);
      decoder = open();
    }
  }
  decoder->pixel_shape =
      upright(TakenPixelShape(upright(decoder->size), upright(decoder->pixel_shape), treatment.pixels));
  return decoder;
}

}  // namespace

bool ConvertPictureForScreens(PictureStream& stream, std::span<const ScreenFacts* const> screens,
                              std::span<PictureOutput* const> outputs, const Treatment& treatment) {
  const std::unique_ptr<PictureDecoder> decoder = OpenForFitting(stream, treatment, screens);
  if (decoder == nullptr || decoder->orientation != 1) return false;
  std::vector<PictureSize> scaled_sizes;
  PictureSize at_least{0, 0};
  for (const ScreenFacts* screen : screens) {
    Conversion fit;
    fit.fit_screen = screen;
    fit.treatment.cover = treatment.cover;
    scaled_sizes.push_back(ScaledSize(decoder->size, decoder->pixel_shape, fit));
    at_least = Larger(at_least, TwiceThe(scaled_sizes.back()));
  }
  if (!treatment.full_decoding) decoder->ShrinkWhileDecoding({at_least});
  std::vector<std::unique_ptr<ScreenPipeline>> pipelines;
  std::vector<RowSink*> entries;
  std::vector<Resampler*> shrinkers;
  for (size_t i = 0; i < screens.size(); ++i) {
    const PictureSize screen{screens[i]->width_px, screens[i]->height_px};
    outputs[i]->Start(screen);
    pipelines.push_back(
        std::make_unique<ScreenPipeline>(decoder->size, scaled_sizes[i], screen, *outputs[i], treatment));
    std::optional<Resampler>& resampler = pipelines.back()->resampler;
    if (resampler && resampler->TakesLightRows())
      shrinkers.push_back(&*resampler);
    else
      entries.push_back(&pipelines.back()->Entry());
  }
  RowFanOut fan_out(std::move(entries), std::move(shrinkers), RgbPixelBytes(decoder->size.width_px, 1));
  decoder->ReadRows(fan_out);
  for (PictureOutput* output : outputs) output->Finish();
  return true;
}

void ConvertPicture(PictureStream& stream, const Conversion& conversion, PictureOutput& output) {
  const std::unique_ptr<PictureDecoder> decoder =
      conversion.fit_screen != nullptr
          ? OpenForFitting(stream, conversion.treatment, std::span(&conversion.fit_screen, 1))
          : OpenPicture(stream, DecodeChoice{conversion.treatment.frame, conversion.treatment.text_rows});
  const int orientation = decoder->orientation;
  const bool turns = OrientationSwapsSides(orientation);
  const PictureSize full_upright = turns ? Swapped(decoder->size) : decoder->size;
  const PictureSize scaled =
      ScaledSize(full_upright, turns ? Swapped(decoder->pixel_shape) : decoder->pixel_shape, conversion);
  if (!conversion.treatment.full_decoding && scaled != full_upright)
    decoder->ShrinkWhileDecoding({turns ? Swapped(TwiceThe(scaled)) : TwiceThe(scaled)});
  const PictureSize upright = turns ? Swapped(decoder->size) : decoder->size;
  const bool frames = conversion.fit_screen != nullptr && (conversion.pad || conversion.treatment.cover);
  const PictureSize screen =
      frames ? PictureSize{conversion.fit_screen->width_px, conversion.fit_screen->height_px} : scaled;
  output.Start(screen);

  std::optional<Framer> framer;
  if (frames) framer.emplace(scaled, screen, output);
  RowSink* after_adjusting = frames ? static_cast<RowSink*>(&*framer) : &output;
  std::optional<Adjuster> adjuster;
  if (!conversion.treatment.adjustments.Identity())
    adjuster.emplace(conversion.treatment.adjustments, scaled.width_px, *after_adjusting);
  RowSink& sink = adjuster ? static_cast<RowSink&>(*adjuster) : *after_adjusting;

  if (orientation == 1) {
    ReadScaled(*decoder, scaled, sink, conversion.treatment.light);
  } else if (scaled.width_px <= upright.width_px && scaled.height_px <= upright.height_px) {
    // Area averages are exact sums, so shrinking the picture as stored and
    // turning the small result gives the very pixels that turning it first
    // would: only the small result is held whole.
    const PictureSize stored_scaled = turns ? Swapped(scaled) : scaled;
    PictureCollector small(stored_scaled);
    ReadScaled(*decoder, stored_scaled, small, conversion.treatment.light);
    ApplyOrientation(small.picture, orientation);
    ReplayRows(small.picture, sink);
  } else {
    // Enlarging mixes neighbours with weights that are not whole numbers:
    // the picture is turned first, whole, and scaled after.
    PictureCollector whole(decoder->size);
    decoder->ReadRows(whole);
    ApplyOrientation(whole.picture, orientation);
    Resampler resampler(upright, scaled, sink, conversion.treatment.light);
    ReplayRows(whole.picture, resampler);
  }
  output.Finish();
}

}  // namespace retroview
