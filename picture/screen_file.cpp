/*
 * Makes a picture, given by path or as bytes in memory, into RGB files held in byte vectors. A
 * reading opens a PictureStream, looks at its start to tell the kind, and then either gives the
 * bytes back unconverted or sends the picture through the conversion into an RgbEncoder that
 * appends to the vector. For several screens one shared pass is tried first, and the single-screen
 * function is the fallback, run once per screen. The palette lookup stands apart and stops once
 * the picture is opened.
 */
#include "picture/screen_file.h"

#include <functional>
#include <memory>

#include "format/rgb_header.h"
#include "picture/convert.h"
#include "picture/decode.h"
#include "picture/encode.h"
#include "picture/input_stream.h"

namespace retroview {
namespace {

// The sink holds a reference, not a copy: the vector must outlive it and stay at the same address.
ByteSink AppendTo(std::vector<uint8_t>& file) {
  return [&file](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    file.insert(file.end(), bytes, bytes + size);
  };
}

// The size of the RGB file of a picture fitted and laid on black: the
// screen's, whatever the picture.
size_t ScreenFileBytes(const ScreenFacts& screen) {
  return kRgbHeaderBytes + RgbPixelBytes(screen.width_px, screen.height_px);
}

std::vector<uint8_t> FromStream(PictureStream& stream, const ScreenFacts& screen, const Treatment& treatment) {
  if (Peek(stream, 1).empty()) throw PictureError("is empty, not a picture");
  const PictureKind kind = SniffPicture(stream);
  if (!CommandLineOpens(kind)) {
    // Kinds the command line does not open are read whole. One sniffed as rgb is given back
    // whatever its length; another passes only if IsWholeRgbFile accepts its bytes, and is
    // otherwise refused with an error made for its kind.
    std::vector<uint8_t> file = ReadToEnd(stream);
    if (kind != PictureKind::rgb && !picture_kind_detail::IsWholeRgbFile(file, file.size()))
      throw UnreadKindError(kind, "retroview");
    return file;
  }
  std::vector<uint8_t> file;
  // Padding makes the result the screen's full size whatever the picture's, so one allocation can
  // hold the file: 320x200 would take 192,000 bytes of pixels plus the header.
  file.reserve(ScreenFileBytes(screen));
  RgbEncoder encoder(AppendTo(file));
  Conversion fit_and_pad;
  fit_and_pad.fit_screen = &screen;
  fit_and_pad.pad = true;
  fit_and_pad.treatment = treatment;
  ConvertPicture(stream, fit_and_pad, encoder);
  return file;
}

// Every screen's file in one reading where the picture allows it; else
// `each` makes them screen by screen.
std::vector<std::vector<uint8_t>> FilesForScreens(const std::function<void(PictureStream&)>& open,
                                                  std::span<const ScreenFacts* const> screens,
                                                  const Treatment& treatment,
                                                  const std::function<std::vector<uint8_t>(const ScreenFacts&)>& each) {
  // Sized before the sinks are made: they refer to the elements, which a growing vector would
  // move.
  std::vector<std::vector<uint8_t>> files(screens.size());
  {
    // The inner scope ends this stream and the encoders before the fallback opens the picture
    // again.
    PictureStream stream;
    open(stream);
    if (!Peek(stream, 1).empty() && CommandLineOpens(SniffPicture(stream))) {
      // Held by pointer so that the addresses in `outputs` stay good while this vector grows.
      std::vector<std::unique_ptr<RgbEncoder>> encoders;
      std::vector<PictureOutput*> outputs;
      for (size_t i = 0; i < files.size(); ++i) {
        std::vector<uint8_t>& file = files[i];
        file.reserve(ScreenFileBytes(*screens[i]));
        encoders.push_back(std::make_unique<RgbEncoder>(AppendTo(file)));
        outputs.push_back(encoders.back().get());
      }
      // On false the loop below assigns every file anew, so nothing this pass appended survives.
      // An empty input gets there too, and FromStream then throws its error.
      if (ConvertPictureForScreens(stream, screens, outputs, treatment)) return files;
    }
  }
  // An RGB file, or a picture Exif turns: screen by screen.
  for (size_t i = 0; i < screens.size(); ++i) files[i] = each(*screens[i]);
  return files;
}

}  // namespace

// Only a PictureError becomes an empty palette; an interruption or memory running out still
// reaches the caller.
std::vector<uint32_t> PictureColorNumbers(PictureStream& stream) {
  try {
    if (Peek(stream, 1).empty()) return {};
    switch (SniffPicture(stream)) {
      case PictureKind::png:
      case PictureKind::gif:
      case PictureKind::bmp:
      case PictureKind::pcx:
      case PictureKind::ilbm:
      case PictureKind::text_art:
        return OpenPicture(stream)->color_numbers;
      default:
        return {};
    }
  } catch (const PictureError&) {
    return {};
  }
}

// The path is opened once for the shared pass and, in the fallback, once more per screen: up to
// four times for three screens.
std::vector<std::vector<uint8_t>> RgbFilesForScreens(const std::string& path,
                                                     std::span<const ScreenFacts* const> screens, int signal_fd,
                                                     const Treatment& treatment) {
  return FilesForScreens(
      [&](PictureStream& stream) { OpenPictureStream(path, signal_fd, stream); }, screens, treatment,
      [&](const ScreenFacts& screen) { return RgbFileForScreen(path, screen, signal_fd, treatment); });
}

std::vector<std::vector<uint8_t>> RgbFilesForScreens(std::span<const uint8_t> picture_bytes,
                                                     std::span<const ScreenFacts* const> screens,
                                                     const Treatment& treatment) {
  return FilesForScreens([&](PictureStream& stream) { OpenPictureStream(picture_bytes, stream); }, screens, treatment,
                         [&](const ScreenFacts& screen) { return RgbFileForScreen(picture_bytes, screen, treatment); });
}

std::vector<uint8_t> RgbFileForScreen(std::span<const uint8_t> picture_bytes, const ScreenFacts& screen,
                                      const Treatment& treatment) {
  PictureStream stream;
  OpenPictureStream(picture_bytes, stream);
  return FromStream(stream, screen, treatment);
}

std::vector<uint8_t> RgbFileForScreen(const std::string& path, const ScreenFacts& screen, int signal_fd,
                                      const Treatment& treatment) {
  PictureStream stream;
  OpenPictureStream(path, signal_fd, stream);
  return FromStream(stream, screen, treatment);
}

}  // namespace retroview
