// Telling the input formats apart by their first bytes.

#include "picture/decode.h"

#include <numeric>
#include <string>

namespace retroview {
namespace {

// A decoder whose rows are made sRGB as its file's colour description says,
// on their way out; its palette's colours too, so that they are still the
// colours its pixels have.
struct SrgbRows : PictureDecoder {
  explicit SrgbRows(std::unique_ptr<PictureDecoder> inner) : decoder(std::move(inner)) {
    TakeSizes();
    color_numbers = ColorNumbersToSrgb(decoder->color, decoder->color_numbers);
  }
  void ReadRows(RowSink& sink) override {
    const std::unique_ptr<RowSink> converter = ToSrgb(decoder->color, decoder->size.width_px, sink);
    decoder->ReadRows(converter ? *converter : sink);
  }
  void ShrinkWhileDecoding(const DecodeHint& hint) override {
    decoder->ShrinkWhileDecoding(hint);
    TakeSizes();
  }
  void TakeSizes() {
    size = decoder->size;
    full_size = decoder->full_size;
    orientation = decoder->orientation;
    pixel_shape = decoder->pixel_shape;
  }
  std::unique_ptr<PictureDecoder> decoder;
};

}  // namespace

std::optional<TextArtKind> SniffTextArt(PictureStream& stream) {
  if (!stream.tells_text_art) return std::nullopt;
  const std::span<const uint8_t> start = Peek(stream, kPictureKindBytes);
  if (picture_kind_detail::IsWholeRgbFile(start, stream.known_size)) return std::nullopt;
  const std::vector<uint8_t> tail = PeekTail(stream, kSauceBytes);
  return TextArtKindOf(Peek(stream, kPictureKindBytes), ReadSauce(tail), stream.name);
}

namespace {

PictureKind SniffByFirstBytes(PictureStream& stream) {
  const PictureKind kind = PictureKindOf(Peek(stream, kPictureKindBytes), stream.known_size);
  if (stream.known_size || kind == PictureKind::rgb || kind == PictureKind::png || kind == PictureKind::jpeg)
    return kind;
  // Whether a whole RGB file is meant, only the input's size tells: a pipe
  // is read to its end first (most of these decoders read it whole anyway).
  ReadAllAhead(stream);
  return PictureKindOf(Peek(stream, kPictureKindBytes), stream.known_size);
}

}  // namespace

PictureKind SniffPicture(PictureStream& stream) {
  const PictureKind kind = SniffByFirstBytes(stream);
  if (kind == PictureKind::rgb && SniffTextArt(stream)) return PictureKind::text_art;
  return kind;
}

PictureSize PixelShapeOfDensity(uint32_t across, uint32_t down) {
  if (across == 0 || down == 0 || across > 4 * uint64_t{down} || down > 4 * uint64_t{across}) return {1, 1};
  const uint32_t common = std::gcd(across, down);
  // Pixels that are denser across are narrower.
  return {int(down / common), int(across / common)};
}

std::vector<uint32_t> ColorNumbersOf(const uint8_t* rgb, size_t entries) {
  std::vector<uint32_t> numbers(entries);
  for (size_t i = 0; i < entries; ++i)
    numbers[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  return numbers;
}

int ReductionFor(PictureSize full, const DecodeHint& hint) {
  for (const int denominator : {8, 4, 2}) {
    if (ReducedSide(full.width_px, denominator) >= hint.at_least.width_px &&
        ReducedSide(full.height_px, denominator) >= hint.at_least.height_px)
      return denominator;
  }
  return 1;
}

PictureError UnreadKindError(PictureKind kind, std::string_view reader) {
  const std::string what = kind == PictureKind::video ? "an MP4 or QuickTime video"
                                                      : "a plain-text PPM/PGM, a PBM or a PAM file (only binary PPM "
                                                        "and PGM are read)";
  return PictureError("is " + what + "; " + std::string(reader) + " reads " + std::string(kOpenedFormats) +
                      " and RGB files");
}

std::string NotAPicture(std::string_view file_name, std::string_view misfit, std::string_view reader) {
  const std::optional<PictureKind> named = PictureKindOfName(file_name);
  if (named == PictureKind::rgb) return "not a whole RGB file: " + std::string(misfit);
  if (named) return "not a " + std::string(PictureKindName(*named)) + " file";
  return "not a picture " + std::string(reader) + " reads (" + std::string(kOpenedFormats) +
         " or RGB); read as an RGB file, " + std::string(misfit);
}

std::unique_ptr<PictureDecoder> OpenPicture(PictureStream& stream, int frame) {
  if (Peek(stream, 1).empty()) throw PictureError("is empty, not a picture");
  std::unique_ptr<PictureDecoder> decoder;
  const PictureKind kind = SniffPicture(stream);
  switch (kind) {
    case PictureKind::png:
      decoder = OpenPng(stream);
      break;
    case PictureKind::jpeg:
      decoder = OpenJpeg(stream);
      break;
    case PictureKind::pnm:
      decoder = OpenPnm(stream);
      break;
    case PictureKind::gif:
      decoder = OpenGif(stream, frame);
      break;
    case PictureKind::bmp:
      decoder = OpenBmp(stream);
      break;
    case PictureKind::tiff:
      decoder = OpenTiff(stream);
      break;
    case PictureKind::webp:
      decoder = OpenWebp(stream);
      break;
    case PictureKind::heic:
    case PictureKind::avif:
      decoder = OpenHeif(stream, kind);
      break;
    case PictureKind::pcx:
      decoder = OpenPcx(stream);
      break;
    case PictureKind::ilbm:
      decoder = OpenIlbm(stream);
      break;
    case PictureKind::text_art:
      decoder = OpenTextArt(stream, *SniffTextArt(stream));
      break;
    case PictureKind::rgb:
    case PictureKind::other_pnm:
    case PictureKind::video:
      decoder = OpenRgb(stream, kind);
      break;
  }
  decoder->full_size = decoder->size;
  if (!decoder->color.SaysNothing()) decoder = std::make_unique<SrgbRows>(std::move(decoder));
  return decoder;
}

}  // namespace retroview
