#include "show/screen_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "picture/picture.h"
#include "picture/picture_reading.h"
#include "picture/screen_file.h"
#include "show/draw_in_mode.h"
#include "show/text_art_screen.h"

namespace retroview {
namespace {

// Screens are kept for this many pictures, the one shown and those shown
// just before it, for going back and forth: each picture costs some
// megabytes (its files fitted to each screen, and every mode's screen).
constexpr size_t kKeptPictures = 4;

bool IsRegularFile(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

// The picture fitted to the screen as the command line fits it for that
// screen alone, on the calling thread, which looks at no signals.
Result<MemoryFile> FitAlone(const std::shared_ptr<const std::vector<uint8_t>>& bytes, const std::string& argument,
                            const ScreenFacts& screen, const Treatment& treatment) {
  MemoryFile file;
  const Result<Done> fitted = ReadingPicture(-1, "not enough memory to fit it to the screen", [&]() -> Result<Done> {
    file = std::make_shared<const std::vector<uint8_t>>(
        bytes != nullptr ? RgbFileForScreen(std::span<const uint8_t>(*bytes), screen, treatment)
                         : RgbFileForScreen(argument, screen, -1, treatment));
    return Done{};
  });
  if (!fitted) return Failure{fitted.why()};
  return file;
}

// The screen of a mode drawn from the file it is fitted to.
Result<VideoAdapter> DrawFitted(const ShowRequest& request, const std::string& name,
                                const std::vector<uint32_t>& color_numbers, MemoryFile fitted, const ModeFacts& mode) {
  PictureSource source;
  source.name = name;
  source.color_numbers = color_numbers;
  source.memory = std::move(fitted);
  return DrawInMode(request.settings, Interrupts{}, source, mode, request.look, request.background);
}

// A picture fitted to a screen size by the first of the threads drawing
// ahead that needs it, for every mode of that size.
struct FitOnce {
  std::once_flag once;
  std::optional<Result<MemoryFile>> fitted;
};

// Whether the picture holds a file fitted to a screen of this size.
bool HasFitted(const LoadedPicture& picture, const ScreenFacts& screen) {
  return std::any_of(picture.fitted.begin(), picture.fitted.end(), [&](const auto& entry) {
    return entry.second != nullptr && SameSize(FactsOf(entry.first), screen);
  });
}

}  // namespace

ScreenCache::ScreenCache(std::vector<LoadedPicture>& pictures, ShowRequest request, const Interrupts& interrupts,
                         int threads, int threads_here, ScreenFailed failed)
    : pictures_(pictures),
      request_(std::move(request)),
      interrupts_(interrupts),
      threads_here_(threads_here),
      failed_(std::move(failed)),
      ahead_(threads),
      looks_{{request_.look, 0}} {}

ScreenCache::Key ScreenCache::KeyOf(size_t picture, const ModeFacts& mode) const {
  return KeyOf(picture, mode, pictures_[picture].treatment.frame);
}

ScreenCache::Key ScreenCache::KeyOf(size_t picture, const ModeFacts& mode, int frame) const {
  const LoadedPicture& shown = pictures_[picture];
  // Rows past the last full screen show what the last full screen shows.
  const int text_row =
      shown.text_art ? std::min(shown.treatment.text_rows.first_row, LastTextArtRow(*shown.text_art, mode)) : 0;
  return {picture, IndexOfMode(mode), generation_, frame, text_row};
}

// Forgets the screens and fitted files of pictures not shown for a while;
// their failures stay, so that each is said once. Standard input's fitted
// file stays too: it cannot be read again.
void ScreenCache::KeepRecent(size_t picture) {
  std::erase(recent_, picture);
  recent_.push_front(picture);
  while (recent_.size() > kKeptPictures) {
    const size_t gone = recent_.back();
    recent_.pop_back();
    std::erase_if(drawn_, [gone](const auto& entry) { return entry.first.picture == gone && entry.second.screen; });
    ahead_.Drop(gone);
    if (pictures_[gone].bytes == nullptr) pictures_[gone].fitted.clear();
  }
}

const DrawnScreen& ScreenCache::Screen(size_t picture_index, const ModeFacts& mode) {
  KeepRecent(picture_index);
  const Key key = KeyOf(picture_index, mode);
  if (const auto found = drawn_.find(key); found != drawn_.end()) return found->second;
  LoadedPicture& picture = pictures_[picture_index];
  DrawnScreen result;
  if (!picture.load_failure.empty()) {
    result.failure = picture.load_failure;
  } else if (picture.text_art && mode.road == Road::text) {
    // Its cells as they are: no fitting, no choosing, and quickly done.
    if (Result<VideoAdapter> screen =
            TextArtInMode(request_.settings, *picture.text_art, key.text_row, mode, request_.look.bright_background))
      result.screen = std::move(*screen);
    else
      result.failure = screen.why();
    if (!result.screen && failed_) failed_(picture, mode, result.failure);
  } else {
    const Result<PictureSource> source = SourceForScreen(picture, FactsOf(mode.screen));
    if (!source) {
      result.failure = source.why();
    } else if (Result<VideoAdapter> screen = ahead_.Take(key, [&] {
                 return DrawInMode(request_.settings, interrupts_, *source, mode, request_.look, request_.background,
                                   threads_here_);
               })) {
      result.screen = std::move(*screen);
    } else {
      result.failure = screen.why();
    }
    if (!result.screen && failed_) failed_(picture, mode, result.failure);
  }
  return drawn_.emplace(key, std::move(result)).first->second;
}

bool ScreenCache::Has(size_t picture, const ModeFacts& mode) const {
  return drawn_.contains(KeyOf(picture, mode)) || ahead_.Has(KeyOf(picture, mode));
}

bool ScreenCache::DrawnAhead(size_t picture) const { return drawn_ahead_for_ == std::pair(picture, generation_); }

// Each screen drawn ahead is fitted on the drawing threads, for its size
// alone, as the screen the caller draws on demand is: which of the two
// draws it never changes a pixel, and the caller's thread goes on answering
// meanwhile. A size already fitted is drawn from its file.
void ScreenCache::DrawAhead(size_t picture_index, const ModeFacts& shown) {
  drawn_ahead_for_ = std::pair(picture_index, generation_);
  LoadedPicture& picture = pictures_[picture_index];
  if (!picture.load_failure.empty()) return;
  const bool readable_again = picture.bytes != nullptr || IsRegularFile(picture.argument);
  std::vector<std::pair<const ScreenFacts*, std::shared_ptr<FitOnce>>> fits;  // one a screen size
  for (size_t step = 1; step < kModes.size(); ++step) {
    const ModeFacts& mode = kModes[(IndexOfMode(shown) + step) % kModes.size()];
    // Text art's text screens are drawn when asked for, in no time.
    if (Has(picture_index, mode) || (picture.text_art && mode.road == Road::text)) continue;
    const ScreenFacts& screen = FactsOf(mode.screen);
    if (!picture.is_rgb_file && !HasFitted(picture, screen)) {
      if (!readable_again) continue;
      auto fit = std::find_if(fits.begin(), fits.end(), [&](const auto& f) { return SameSize(*f.first, screen); });
      if (fit == fits.end()) fit = fits.insert(fits.end(), {&screen, std::make_shared<FitOnce>()});
      ahead_.Queue(KeyOf(picture_index, mode),
                   [request = request_, argument = picture.argument, name = picture.name, bytes = picture.bytes,
                    color_numbers = picture.color_numbers, treatment = picture.treatment, &mode, &screen,
                    once = fit->second]() -> Result<VideoAdapter> {
                     std::call_once(once->once, [&] { once->fitted = FitAlone(bytes, argument, screen, treatment); });
                     if (!*once->fitted) return Failure{once->fitted->why()};
                     return DrawFitted(request, name, color_numbers, **once->fitted, mode);
                   });
      continue;
    }
    const Result<PictureSource> source = SourceForScreen(picture, screen);
    if (!source || (source->memory == nullptr && !IsRegularFile(source->path))) continue;
    ahead_.Queue(KeyOf(picture_index, mode), [request = request_, source = *source, &mode] {
      return DrawInMode(request.settings, Interrupts{}, source, mode, request.look, request.background);
    });
  }
}

// How many frames of an animation playing are drawn ahead of the one shown,
// and kept: enough to play on while each is fitted and drawn, few enough
// that a long animation holds a few screens, not one for every frame.
constexpr int kFramesAhead = 8;

namespace {

// The frame's screen in the mode, fitted and drawn on a thread of its own,
// as the frame shown is on the caller's.
ScreenDrawing FrameDrawing(const ShowRequest& request, const LoadedPicture& picture, int frame, const ModeFacts& mode) {
  Treatment treatment = picture.treatment;
  treatment.frame = frame;
  return [request, argument = picture.argument, name = picture.name, bytes = picture.bytes,
          color_numbers = picture.color_numbers, treatment, &mode]() -> Result<VideoAdapter> {
    const Result<MemoryFile> fitted = FitAlone(bytes, argument, FactsOf(mode.screen), treatment);
    if (!fitted) return Failure{fitted.why()};
    return DrawFitted(request, name, color_numbers, *fitted, mode);
  };
}

}  // namespace

void ScreenCache::DrawFramesAhead(size_t picture_index, const ModeFacts& mode) {
  LoadedPicture& picture = pictures_[picture_index];
  if (picture.frames < 2 || !picture.load_failure.empty()) return;
  const int shown = picture.treatment.frame, frames = picture.frames;
  const auto near = [&](int frame) { return (frame - shown + frames) % frames <= kFramesAhead; };
  std::erase_if(drawn_, [&](const auto& entry) {
    return entry.first.picture == picture_index && entry.second.screen && !near(entry.first.frame);
  });
  if (picture.bytes == nullptr && !IsRegularFile(picture.argument)) return;
  for (int step = 1; step <= std::min(kFramesAhead, frames - 1); ++step) {
    const int frame = (shown + step) % frames;
    const ScreenKey key = KeyOf(picture_index, mode, frame);
    if (drawn_.contains(key) || ahead_.Has(key)) continue;
    ahead_.Queue(key, FrameDrawing(request_, picture, frame, mode));
  }
}

void ScreenCache::SetLook(const PictureLook& look, bool keep_others) {
  if (look == request_.look) return;
  request_.look = look;
  if (!keep_others) {
    drawn_.clear();
    looks_.clear();
  }
  const auto seen =
      std::find_if(looks_.begin(), looks_.end(), [&look](const auto& known) { return known.first == look; });
  if (seen != looks_.end()) {
    generation_ = seen->second;
  } else {
    generation_ = next_generation_++;
    looks_.emplace_back(look, generation_);
  }
  ahead_.DropAll();
}

void ScreenCache::SetFitting(const Treatment& treatment) {
  Treatment asked = treatment;
  asked.frame = request_.treatment.frame;
  asked.text_rows = request_.treatment.text_rows;
  if (asked == request_.treatment) return;
  request_.treatment = asked;
  for (LoadedPicture& picture : pictures_) {
    const int frame = picture.treatment.frame;
    const TextArtRows text_rows = picture.treatment.text_rows;
    picture.treatment = asked;
    picture.treatment.frame = frame;
    picture.treatment.text_rows = text_rows;
    picture.fitted.clear();
  }
  drawn_.clear();
  generation_ = next_generation_++;
  looks_ = {{request_.look, generation_}};
  ahead_.DropAll();
}

LoadedPicture& ScreenCache::Add(LoadedPicture picture) {
  picture.signal_fd = interrupts_.signal_fd;
  picture.treatment = request_.treatment;
  return pictures_.emplace_back(std::move(picture));
}

}  // namespace retroview
