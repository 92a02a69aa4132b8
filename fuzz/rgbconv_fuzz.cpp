// rgbconv's work on one input file, as a conversion does it: the picture
// streamed through ConvertPicture, decoded by its first bytes (PNG, JPEG,
// GIF, BMP, TIFF, WebP, HEIC, AVIF, PCX, binary PPM/PGM or RGB), fitted (perhaps padded) or scaled to a size or left
// as it is, and written by both encoders as the rows come. Beside it the
// same file is decoded whole, turned upright and scaled in one piece: the
// streamed picture must be that one, and each encoder's file must read back
// as exactly the picture.
//
// The input is read as
//   byte 0     the conversion: 0x00-0x04 --fit hercules, cga, ega, vga,
//              vga256; 0x05-0x09 --size from bytes 1 and 2; 0x10-0x14 --fit
//              to those screens with --pad; anything else none
//   bytes 1-2  the --size width and height, 1 to 128 each
//   the rest   the picture file
// A PNG's, JPEG's, GIF's, BMP's or PCX's header may claim a picture of up to
// 32767x32767 pixels in a few bytes, and the decoders make room for the
// whole claim or hand on every row of it; so the sides the file states are
// mapped into 0..kSideLimit (every side
// of that range stays as it is), and a PNG's chunk checksums are made right,
// so that changed bytes reach the decoder instead of the checksum test. The
// RGB and PPM/PGM decoders need the pixels' bytes for the size they are
// told, so for them the input's length bounds the work.
//
// The whole picture is read from memory, whose size is known at once; the
// streamed one from a pipe, whose size is not, as rgbconv reads standard
// input: the decoders take other roads for the two, and must come to the
// same picture, or both refuse it.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "format/screens.h"
#include "picture/convert.h"
#include "picture/decode.h"
#include "picture/encode.h"
#include "picture/fit.h"
#include "picture/input_stream.h"
#include "picture/orientation.h"
#include "picture/resample.h"
#include "picture/rows.h"
#include "picture_sides.h"

namespace retroview {
namespace {

using fuzzing::MapHeader;

constexpr uint8_t kFirstSize = 5, kFirstPadded = 0x10;

// For looking at one input: FUZZ_SHOW_RUN=1 build-fuzz/fuzz/rgbconv_fuzz FILE
template <typename... Values>
void Show(const char* format, Values... values) {
  if (std::getenv("FUZZ_SHOW_RUN") != nullptr) std::fprintf(stderr, format, values...);
}

[[noreturn]] void Fail(const char* what, PictureSize size) {
  std::fprintf(stderr, "rgbconv: %s (picture %dx%d)\n", what, size.width_px, size.height_px);
  std::abort();
}

PictureSize SizeOf(const Picture& picture) { return {picture.width_px, picture.height_px}; }

// The conversion asked for, as the command line would give it.
Conversion ConversionAskedFor(const uint8_t* data) {
  const uint8_t choice = data[0];
  Conversion conversion;
  if (choice < kScreens.size()) {
    conversion.fit_screen = &kScreens[choice];
  } else if (choice < kFirstSize + 5) {
    conversion.exact_size = PictureSize{1 + data[1] % 128, 1 + data[2] % 128};
  } else if (choice >= kFirstPadded && choice < kFirstPadded + kScreens.size()) {
    conversion.fit_screen = &kScreens[choice - kFirstPadded];
    conversion.pad = true;
  }
  return conversion;
}

void CheckSize(PictureSize size) {
  if (size.width_px < 0 || size.height_px < 0 || size.width_px > kMaxRgbSidePx || size.height_px > kMaxRgbSidePx)
    Fail("a size no RGB file holds", size);
}

void CheckWhole(const Picture& picture) {
  CheckSize(SizeOf(picture));
  if (picture.rgb.size() != RgbPixelBytes(picture.width_px, picture.height_px))
    Fail("pixels that do not match the size", SizeOf(picture));
}

// The file decoded whole, rows collected as they come, then turned upright;
// nothing for a file the decoder refuses. `pixel_shape`, where given, gets
// the shape the file gives its pixels, upright, and `turned` whether Exif
// turned or mirrored it.
std::optional<Picture> DecodeWhole(std::span<const uint8_t> file, PictureSize* pixel_shape = nullptr,
                                   bool* turned = nullptr) {
  PictureStream stream;
  OpenPictureStream(file, stream);
  try {
    const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream);
    if (decoder->orientation < 1 || decoder->orientation > 8) Fail("an orientation Exif does not have", decoder->size);
    CheckSize(decoder->size);
    PictureCollector collector(decoder->size);
    decoder->ReadRows(collector);
    CheckWhole(collector.picture);
    ApplyOrientation(collector.picture, decoder->orientation);
    if (turned != nullptr) *turned = decoder->orientation != 1;
    if (pixel_shape != nullptr) {
      *pixel_shape = decoder->pixel_shape;
      if (OrientationSwapsSides(decoder->orientation))
        *pixel_shape = {decoder->pixel_shape.height_px, decoder->pixel_shape.width_px};
    }
    return std::move(collector.picture);
  } catch (const PictureError& error) {
    Show("refused: %s\n", error.what());
    return std::nullopt;
  }
}

// An animated GIF's later frames as the studio composes them, each over all
// those before it: each refused, or the whole logical screen, the first
// frame's size. Every frame up to the kMostFrames-th, and the last, so
// that a GIF of a great many frames stays quick.
constexpr int kMostFrames = 16;
void CheckLaterFrames(std::span<const uint8_t> file, PictureSize first) {
  PictureStream counting;
  OpenPictureStream(file, counting);
  if (SniffPicture(counting) != PictureKind::gif) return;
  const int frames = CountGifFrames(counting);
  for (int frame = 1; frame < frames; ++frame) {
    if (frame >= kMostFrames && frame != frames - 1) continue;
    PictureStream stream;
    OpenPictureStream(file, stream);
    try {
      const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream, frame);
      if (decoder->size != first) Fail("a later frame of another size than the first", decoder->size);
      PictureCollector collector(decoder->size);
      decoder->ReadRows(collector);
      CheckWhole(collector.picture);
    } catch (const PictureError& error) {
      Show("frame %d refused: %s\n", frame + 1, error.what());
    }
  }
}

// The size the conversion gives the picture (before any padding).
PictureSize ScaledSize(const Picture& picture, PictureSize pixel_shape, const Conversion& conversion) {
  if (const ScreenFacts* screen = conversion.fit_screen) {
    const PictureSize size = FitToScreen(static_cast<long long>(picture.width_px) * pixel_shape.width_px,
                                         static_cast<long long>(picture.height_px) * pixel_shape.height_px, *screen);
    const bool fills_a_side = size.width_px == screen->width_px || size.height_px == screen->height_px;
    if (size.width_px < 1 || size.height_px < 1 || size.width_px > screen->width_px ||
        size.height_px > screen->height_px || !fills_a_side)
      Fail("--fit gives a size that does not fill the screen", SizeOf(picture));
    return size;
  }
  return conversion.exact_size.value_or(SizeOf(picture));
}

// Averages and bilinear blends mix source pixels: no channel comes out below
// the darkest or above the brightest value it had anywhere in the source.
void CheckScaled(const Picture& source, const Picture& scaled, PictureSize size) {
  CheckWhole(scaled);
  if (SizeOf(scaled) != size) Fail("scaled to another size", SizeOf(source));
  for (size_t c = 0; c < 3; ++c) {
    uint8_t low = 255, high = 0;
    for (size_t i = c; i < source.rgb.size(); i += 3)
      low = std::min(low, source.rgb[i]), high = std::max(high, source.rgb[i]);
    for (size_t i = c; i < scaled.rgb.size(); i += 3)
      if (scaled.rgb[i] < low || scaled.rgb[i] > high)
        Fail("a scaled value outside the source's range", SizeOf(source));
  }
}

Picture Scaled(const Picture& picture, PictureSize size, FitLight light) {
  PictureCollector collector(size);
  Resampler resampler(SizeOf(picture), size, collector, light);
  ReplayRows(picture, resampler);
  return std::move(collector.picture);
}

// The picture centred on black at the screen's size; an odd pixel of margin
// goes to the right or the bottom.
Picture Padded(const Picture& picture, const ScreenFacts& screen) {
  Picture padded{screen.width_px, screen.height_px,
                 std::vector<uint8_t>(RgbPixelBytes(screen.width_px, screen.height_px))};
  const int left = (screen.width_px - picture.width_px) / 2, top = (screen.height_px - picture.height_px) / 2;
  const size_t row_bytes = RgbPixelBytes(picture.width_px, 1);
  for (int y = 0; y < picture.height_px; ++y)
    std::memcpy(&padded.rgb[RgbPixelBytes(screen.width_px, top + y) + RgbPixelBytes(left, 1)],
                &picture.rgb[row_bytes * size_t(y)], row_bytes);
  return padded;
}

// The screen a picture stored upright is, enlarged in blocks of one colour
// each of `blocks`, one pixel a block; nothing where some block is not one
// colour.
std::optional<Picture> ScreenInBlocks(const Picture& picture, BlockFactors blocks) {
  Picture screen{picture.width_px / blocks.x, picture.height_px / blocks.y, {}};
  const auto at = [&picture](int x, int y) { return &picture.rgb[RgbPixelBytes(picture.width_px, y) + 3 * size_t(x)]; };
  for (int y = 0; y < picture.height_px; ++y)
    for (int x = 0; x < picture.width_px; ++x)
      if (std::memcmp(at(x, y), at(x - x % blocks.x, y - y % blocks.y), 3) != 0) return std::nullopt;
  for (int y = 0; y < screen.height_px; ++y)
    for (int x = 0; x < screen.width_px; ++x) {
      const uint8_t* pixel = at(x * blocks.x, y * blocks.y);
      screen.rgb.insert(screen.rgb.end(), pixel, pixel + 3);
    }
  return screen;
}

// The picture as the fit takes it: a screen enlarged in blocks as that
// screen (the fit's own where its blocks hold too, else the coarsest), its
// pixels' shape by the rule.
void TakeAsFitted(Picture& whole, PictureSize& pixel_shape, bool turned, const Conversion& conversion) {
  const PixelRule rule = conversion.treatment.pixels;
  if (!turned) {
    std::optional<Picture> taken;
    for (const BlockFactors blocks : BlockCandidates(SizeOf(whole), rule)) {
      std::optional<Picture> screen = ScreenInBlocks(whole, blocks);
      if (!screen) continue;
      const bool fitted_screen =
          screen->width_px == conversion.fit_screen->width_px && screen->height_px == conversion.fit_screen->height_px;
      if (!taken || fitted_screen) taken = std::move(screen);
      if (fitted_screen) break;
    }
    if (taken) {
      whole = std::move(*taken);
      pixel_shape = {1, 1};
    }
  }
  pixel_shape = TakenPixelShape(SizeOf(whole), pixel_shape, rule);
}

// What the conversion must give for the picture decoded whole; nothing where
// it must refuse: scaling a picture of no pixels.
std::optional<Picture> Expected(Picture whole, PictureSize pixel_shape, bool turned, const Conversion& conversion) {
  const bool scales = conversion.fit_screen != nullptr || conversion.exact_size;
  if (scales && (whole.width_px == 0 || whole.height_px == 0)) return std::nullopt;
  if (conversion.fit_screen != nullptr) TakeAsFitted(whole, pixel_shape, turned, conversion);
  const PictureSize size = ScaledSize(whole, pixel_shape, conversion);
  if (size != SizeOf(whole)) {
    Picture scaled = Scaled(whole, size, conversion.treatment.light);
    CheckScaled(whole, scaled, size);
    whole = std::move(scaled);
  }
  if (conversion.pad) return Padded(whole, *conversion.fit_screen);
  return whole;
}

// Bytes an encoder wrote, in memory only this process sees.
ByteSink Into(std::vector<uint8_t>& bytes) {
  return [&bytes](const void* data, size_t size) {
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
  };
}

// The end of the streamed conversion: keeps the rows, checking that they
// come as a PictureOutput is promised them, and hands them on to both
// encoders at once, as rgbconv hands them to one. A PNG of no pixels is
// refused with a message, so such a picture goes to the RGB encoder alone.
struct EncodingOutput : PictureOutput {
  void Start(PictureSize size) override {
    if (started) Fail("Start twice", size);
    started = true;
    picture = {size.width_px, size.height_px, {}};
    rgb.Start(size);
    if (size.width_px > 0 && size.height_px > 0) png.emplace(Into(png_bytes)).Start(size);
  }
  void Row(const uint8_t* row) override {
    if (!started || finished) Fail("a row outside Start and Finish", SizeOf(picture));
    if (++rows > picture.height_px) Fail("more rows than Start said", SizeOf(picture));
    picture.rgb.insert(picture.rgb.end(), row, row + RgbPixelBytes(picture.width_px, 1));
    rgb.Row(row);
    if (png) png->Row(row);
  }
  void Finish() override {
    if (!started || finished) Fail("Finish without Start, or twice", SizeOf(picture));
    if (rows != picture.height_px) Fail("fewer rows than Start said", SizeOf(picture));
    finished = true;
    rgb.Finish();
    if (png) png->Finish();
  }

  bool started = false, finished = false;
  int rows = 0;
  Picture picture;
  std::vector<uint8_t> rgb_bytes, png_bytes;
  RgbEncoder rgb{Into(rgb_bytes)};
  std::optional<PngEncoder> png;
};

// A pipe with the whole file in it and its writing end closed, opened as
// rgbconv opens a path; false where the file is more than the pipe holds.
bool OpenPipeStream(std::span<const uint8_t> file, PictureStream& stream) {
  int ends[2];
  if (pipe(ends) != 0) Fail("no pipe", {});
  const bool fits = size_t(fcntl(ends[1], F_GETPIPE_SZ)) >= file.size();
  if (fits && write(ends[1], file.data(), file.size()) != ssize_t(file.size())) Fail("the pipe took less", {});
  close(ends[1]);
  if (fits) OpenPictureStream("/proc/self/fd/" + std::to_string(ends[0]), -1, stream);
  close(ends[0]);
  return fits;
}

// False where the conversion refuses the file.
bool ConvertStreamed(std::span<const uint8_t> file, const Conversion& conversion, EncodingOutput& output) {
  PictureStream stream;
  if (!OpenPipeStream(file, stream)) OpenPictureStream(file, stream);
  try {
    ConvertPicture(stream, conversion, output);
  } catch (const PictureError& error) {
    Show("conversion refused: %s\n", error.what());
    return false;
  }
  if (!output.finished) Fail("no Finish", SizeOf(output.picture));
  return true;
}

// A file an encoder wrote, read again through the decoders.
void CheckReadsBack(const std::vector<uint8_t>& file, const Picture& picture, const char* what) {
  const std::optional<Picture> read_back = DecodeWhole(file);
  if (!read_back || SizeOf(*read_back) != SizeOf(picture) || read_back->rgb != picture.rgb) Fail(what, SizeOf(picture));
}

}  // namespace
}  // namespace retroview

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace retroview;
  if (size < 4) return 0;
  std::vector<uint8_t> file(data + 3, data + size);
  MapHeader(file);
  // Decoded at full size the conversion must match the picture decoded
  // whole; shrunk while decoded (the default), see below.
  Conversion conversion = ConversionAskedFor(data);
  conversion.treatment.full_decoding = true;
  // The rule of the pixels' shape, for a fit: the second byte says which.
  if (conversion.fit_screen != nullptr) conversion.treatment.pixels = kPixelWords[data[1] % kPixelWords.size()].kind;

  std::optional<Picture> expected;
  PictureSize pixel_shape{1, 1};
  bool turned = false;
  if (std::optional<Picture> whole = DecodeWhole(file, &pixel_shape, &turned)) {
    Show("decoded %dx%d\n", whole->width_px, whole->height_px);
    CheckLaterFrames(file, SizeOf(*whole));
    expected = Expected(std::move(*whole), pixel_shape, turned, conversion);
  }
  // Text art has no signature: it is told by its SAUCE record at the end,
  // which a pipe of unknown length does not show, so rgbconv reads it from
  // files alone and the streamed conversion has nothing to match.
  PictureStream sniffed;
  OpenPictureStream(file, sniffed);
  if (SniffPicture(sniffed) == PictureKind::text_art) return 0;
  EncodingOutput streamed;
  const bool converted = ConvertStreamed(file, conversion, streamed);
  if (!expected) {
    if (converted) Fail("the conversion gives a picture that decoding whole does not", SizeOf(streamed.picture));
    return 0;
  }
  if (!converted) Fail("the conversion refuses a picture that decodes whole", SizeOf(*expected));
  const Picture& picture = streamed.picture;
  Show("converted to %dx%d\n", picture.width_px, picture.height_px);
  CheckWhole(picture);
  if (SizeOf(picture) != SizeOf(*expected) || picture.rgb != expected->rgb)
    Fail("the streamed conversion differs from the picture decoded whole and converted", SizeOf(picture));

  CheckReadsBack(streamed.rgb_bytes, picture, "the RGB file reads back as another picture");
  if (streamed.png) CheckReadsBack(streamed.png_bytes, picture, "the PNG reads back as another picture");

  // Shrunk while decoded (the default): taken as well, at the same size.
  // Its pixels are the reduced decoding's, which a decoder's own IDCT or
  // filter makes; they are compared with nothing.
  Conversion shrinking = conversion;
  shrinking.treatment.full_decoding = false;
  EncodingOutput shrunk;
  if (!ConvertStreamed(file, shrinking, shrunk)) Fail("shrinking while decoding refuses the picture", SizeOf(picture));
  CheckWhole(shrunk.picture);
  if (SizeOf(shrunk.picture) != SizeOf(picture)) Fail("shrinking while decoding gives another size", SizeOf(picture));
  return 0;
}
