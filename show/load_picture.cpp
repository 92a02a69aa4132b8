#include "show/load_picture.h"

#include <algorithm>

#include "capture/screenshot.h"
#include "capture/vram_set.h"
#include "format/picture_kinds.h"
#include "format/rgb_header.h"
#include "io/interrupts.h"
#include "io/run_end.h"
#include "picture/decode.h"
#include "picture/input_stream.h"
#include "picture/picture.h"
#include "picture/picture_reading.h"
#include "picture/screen_file.h"
#include "show/text_fonts.h"

namespace retroview {
namespace {

// One reading of the picture: its failure in the command line's words
// (`short_of_memory` where memory ran out), and a signal that ended it
// thrown on as its RunEnd.
template <typename Read>
auto Reading(const LoadedPicture& picture, const char* short_of_memory, Read&& read) -> decltype(read()) {
  return ReadingPicture(picture.signal_fd, short_of_memory, std::forward<Read>(read));
}

// Standard input's bytes, which can be read only once. An RGB file's header
// says how many bytes the picture has: those are held, in one piece made
// once, and one more to show that more came; the rest is counted, never held,
// so that an endless input is refused as soon as it has outgrown any picture.
// Any other format is held whole, as its decoder reads it from memory.
// `total_bytes` counts them all.
std::vector<uint8_t> ReadStandardInput(PictureStream& stream, uint64_t& total_bytes) {
  const std::span<const uint8_t> start = Peek(stream, kPictureKindBytes);
  const std::optional<RgbHeader> header = RgbFileHeader(start);
  std::vector<uint8_t> bytes;
  if (!header || header->width_px <= 0 || header->height_px <= 0 || PictureKindOf(start) != PictureKind::rgb) {
    bytes = ReadToEnd(stream);
    total_bytes = bytes.size();
    return bytes;
  }
  const size_t wanted = kRgbHeaderBytes + RgbPixelBytes(header->width_px, header->height_px) + 1;
  bytes.resize(wanted);
  bytes.resize(ReadUpTo(stream, bytes.data(), wanted));
  total_bytes = bytes.size();
  if (bytes.size() == wanted) total_bytes += SkipToEnd(stream);
  return bytes;
}

// The kind the picture's first bytes say, of `total_bytes` in all where
// known. Bytes of no format known are an RGB file only where the header fits
// the size: anything else said as what it is, not as the run-time error the
// dialogue's road would end with.
Result<Done> TakeKind(LoadedPicture& picture, PictureKind kind, std::span<const uint8_t> start,
                      std::optional<uint64_t> total_bytes) {
  if (kind == PictureKind::rgb && total_bytes)
    if (const std::optional<std::string> misfit = RgbMisfit(start, *total_bytes))
      return Failure{NotAPicture(picture.argument == "-" ? "" : picture.argument, *misfit, "retroview")};
  picture.kind = kind;
  picture.is_rgb_file = kind == PictureKind::rgb;
  return Done{};
}

// The screen a set of video-memory files holds, named by its first file, as
// the indexed PNG of that screen: from there it is a picture like any other
// (of a screen's size, its colour numbers in order). Nothing where the file
// is no such set's first; the reason where the set is incomplete.
std::optional<Result<std::vector<uint8_t>>> VramSetAsPng(const LoadedPicture& picture, PictureStream& stream) {
  const std::string_view suffix = FirstVramSuffix(picture.argument);
  if (suffix.empty() || Peek(stream, 1).empty() || Peek(stream, 1)[0] != 0xFD) return std::nullopt;
  const std::string base = picture.argument.substr(0, picture.argument.size() - suffix.size());
  // A text buffer is read in the text mode the set's name ends in.
  const TextGeometry* text_mode = nullptr;
  std::shared_ptr<const CharacterGenerator> fonts;
  if (const size_t dot = base.rfind('.'); dot != std::string::npos)
    if (const ModeFacts* mode = FindMode(std::string_view(base).substr(dot + 1));
        mode != nullptr && mode->road == Road::text) {
      const Result<std::shared_ptr<const CharacterGenerator>> system_fonts = SystemCharacterGenerator();
      if (!system_fonts) return Result<std::vector<uint8_t>>(Failure{system_fonts.why()});
      fonts = *system_fonts;
      text_mode = FindTextGeometry(static_cast<VideoMode>(mode->bios_mode));
    }
  const VramScreen set = ScreenOfVramSet(
      suffix,
      [&](const std::string& file_suffix) {
        // A file missing from the set is said as what the set lacks.
        Result<std::vector<uint8_t>> bytes =
            Reading(picture, "not enough memory to read it", [&]() -> Result<std::vector<uint8_t>> {
              PictureStream file;
              OpenPictureStream(base + file_suffix, picture.signal_fd, file);
              return ReadToEnd(file);
            });
        return bytes ? std::optional<std::vector<uint8_t>>(std::move(*bytes)) : std::nullopt;
      },
      text_mode, fonts);
  if (!set.screen) return Result<std::vector<uint8_t>>(Failure{set.why_not});
  return Result<std::vector<uint8_t>>(ScreenPng(*set.screen));
}

// Text art's cells, decoded once from the whole file (such files are small):
// what does not decode is said now, as for any picture whose header is wrong.
void TakeTextArt(LoadedPicture& picture, PictureStream& stream) {
  const std::optional<TextArtKind> kind = SniffTextArt(stream);
  if (!kind) return;
  auto art = std::make_shared<const TextArt>(DecodeTextArt(ReadToEnd(stream), *kind));
  picture.color_numbers.assign(art->colors.begin(), art->colors.end());
  picture.text_art = std::move(art);
}

}  // namespace

Result<Done> LoadPicture(LoadedPicture& picture) {
  picture.name = picture.argument == "-" ? "standard input" : picture.argument;
  return Reading(picture, "not enough memory to read it", [&picture]() -> Result<Done> {
    PictureStream stream;
    OpenPictureStream(picture.argument, picture.signal_fd, stream);
    if (std::optional<Result<std::vector<uint8_t>>> png = VramSetAsPng(picture, stream)) {
      if (!*png) return Failure{png->why()};
      return LoadPictureBytes(picture, std::move(**png));
    }
    if (picture.argument == "-") {
      uint64_t read = 0;
      std::vector<uint8_t> bytes = ReadStandardInput(stream, read);
      return LoadPictureBytes(picture, std::move(bytes), read);
    }
    const PictureKind kind = SniffPicture(stream);
    if (Peek(stream, 1).empty()) return Failure{"is empty, not a picture"};
    // An RGB file from the disk is read by the road itself, as the dialogue
    // reads it.
    if (const Result<Done> taken = TakeKind(picture, kind, Peek(stream, kPictureKindBytes), stream.known_size); !taken)
      return taken;
    if (kind == PictureKind::text_art)
      TakeTextArt(picture, stream);
    else if (!picture.is_rgb_file)
      picture.color_numbers = PictureColorNumbers(stream);
    return Done{};
  });
}

Result<Done> LoadPictureBytes(LoadedPicture& picture, std::vector<uint8_t> bytes, std::optional<uint64_t> total_bytes) {
  if (bytes.empty()) return Failure{"is empty, not a picture"};
  return Reading(picture, "not enough memory to read it", [&]() -> Result<Done> {
    const std::span<const uint8_t> start =
        std::span<const uint8_t>(bytes).first(std::min(bytes.size(), kPictureKindBytes));
    PictureStream sniffed;
    OpenPictureStream(std::span<const uint8_t>(bytes), sniffed);
    const PictureKind kind = SniffPicture(sniffed);
    if (const Result<Done> taken = TakeKind(picture, kind, start, total_bytes ? total_bytes : bytes.size()); !taken)
      return taken;
    picture.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    PictureStream held;
    OpenPictureStream(std::span<const uint8_t>(*picture.bytes), held);
    if (kind == PictureKind::text_art)
      TakeTextArt(picture, held);
    else
      picture.color_numbers = PictureColorNumbers(held);
    return Done{};
  });
}

void CountFrames(LoadedPicture& picture) {
  if (picture.kind != PictureKind::gif || !picture.load_failure.empty()) return;
  // A failure is said when the picture is shown.
  (void)Reading(picture, "not enough memory to read it", [&picture]() -> Result<Done> {
    PictureStream stream;
    if (picture.bytes != nullptr)
      OpenPictureStream(std::span<const uint8_t>(*picture.bytes), stream);
    else
      OpenPictureStream(picture.argument, picture.signal_fd, stream);
    GifTiming timing = ReadGifTiming(stream);
    picture.frames = std::max(static_cast<int>(timing.delays.size()), 1);
    picture.loop_count = timing.loop_count;
    if (picture.frames > 1)
      picture.frame_delays = std::make_shared<const std::vector<uint16_t>>(std::move(timing.delays));
    return Done{};
  });
}

std::string NameWithFrame(const LoadedPicture& picture) {
  if (picture.frames < 2) return picture.name;
  return picture.name + " frame " + std::to_string(picture.treatment.frame + 1) + "/" + std::to_string(picture.frames);
}

Result<Done> PrepareScreens(LoadedPicture& picture, const std::vector<const ScreenFacts*>& screens) {
  if (picture.is_rgb_file) return Done{};
  std::vector<const ScreenFacts*> sizes;  // one screen of each size
  for (const ScreenFacts* screen : screens)
    if (std::none_of(sizes.begin(), sizes.end(), [&](const ScreenFacts* s) { return SameSize(*s, *screen); }))
      sizes.push_back(screen);
  if (sizes.size() < 2) return Done{};
  return Reading(picture, "not enough memory to fit it to the screens", [&]() -> Result<Done> {
    std::vector<std::vector<uint8_t>> files =
        picture.bytes != nullptr
            ? RgbFilesForScreens(std::span<const uint8_t>(*picture.bytes), sizes, picture.treatment)
            : RgbFilesForScreens(picture.argument, sizes, picture.signal_fd, picture.treatment);
    for (size_t i = 0; i < sizes.size(); ++i) {
      const MemoryFile file = std::make_shared<const std::vector<uint8_t>>(std::move(files[i]));
      for (const ScreenFacts* screen : screens)
        if (SameSize(*screen, *sizes[i])) picture.fitted[screen->screen] = file;
    }
    return Done{};
  });
}

Result<PictureSource> SourceForScreen(LoadedPicture& picture, const ScreenFacts& screen) {
  PictureSource source;
  source.name = picture.name;
  source.color_numbers = picture.color_numbers;
  if (picture.is_rgb_file && !picture.treatment.adjustments.Identity()) {
    // Shown unfitted as ever, but with its colours adjusted: held in memory.
    if (picture.fitted.empty()) {
      const Result<Done> adjusted = Reading(picture, "not enough memory to read it", [&]() -> Result<Done> {
        std::vector<uint8_t> bytes;
        if (picture.bytes != nullptr) {
          bytes = *picture.bytes;
        } else {
          PictureStream stream;
          OpenPictureStream(picture.argument, picture.signal_fd, stream);
          bytes = ReadToEnd(stream);
          ThrowIfTroubled(stream);
        }
        if (bytes.size() > kRgbHeaderBytes)
          AdjustPixels(MakeAdjustTables(picture.treatment.adjustments), bytes.data() + kRgbHeaderBytes,
                       (bytes.size() - kRgbHeaderBytes) / 3);
        picture.fitted[screen.screen] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        return Done{};
      });
      if (!adjusted) return Failure{adjusted.why()};
    }
    source.memory = picture.fitted.begin()->second;
    return source;
  }
  if (picture.is_rgb_file) {
    if (picture.bytes != nullptr) {
      // Held once: the bytes are the file every screen shows.
      if (picture.fitted.empty()) picture.fitted[screen.screen] = picture.bytes;
      source.memory = picture.fitted.begin()->second;
    } else {
      source.path = picture.argument;
    }
    return source;
  }
  MemoryFile& fitted = picture.fitted[screen.screen];
  if (fitted == nullptr) {
    // A screen of the same size shows the very same file.
    for (const auto& [other, file] : picture.fitted)
      if (file != nullptr && SameSize(FactsOf(other), screen)) fitted = file;
  }
  if (fitted == nullptr) {
    const Result<Done> made = Reading(picture, "not enough memory to fit it to the screen", [&]() -> Result<Done> {
      fitted = std::make_shared<const std::vector<uint8_t>>(
          picture.bytes != nullptr
              ? RgbFileForScreen(std::span<const uint8_t>(*picture.bytes), screen, picture.treatment)
              : RgbFileForScreen(picture.argument, screen, picture.signal_fd, picture.treatment));
      return Done{};
    });
    if (!made) {
      picture.fitted.erase(screen.screen);
      return Failure{made.why()};
    }
  }
  source.memory = fitted;
  return source;
}

}  // namespace retroview
