// Telling the input formats apart by their first bytes.

#include "picture/decode.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

namespace retroview {
namespace {

// A decoder whose rows are made sRGB as its file's colour description says,
// on their way out; its palette's colours too, so that they are still the
// colours its pixels have.
struct SrgbRows : PictureDecoder {
  // TakeSizes and the palette come from the decoder before any row is read. `color` isn't copied
  // over, so this wrapper doesn't pass on a description that its rows no longer need.
  explicit SrgbRows(std::unique_ptr<PictureDecoder> inner) : decoder(std::move(inner)) {
    TakeSizes();
    color_numbers = ColorNumbersToSrgb(decoder->color, decoder->color_numbers);
  }
  void ReadRows(RowSink& sink) override {
    // The width is read at this point because ShrinkWhileDecoding may have changed it since the
    // wrapper was made. A null converter means the rows go to `sink` as they are.
    const std::unique_ptr<RowSink> converter = ToSrgb(decoder->color, decoder->size.width_px, sink);
    decoder->ReadRows(converter ? *converter : sink);
  }
  void ShrinkWhileDecoding(const DecodeHint& hint) override {
    decoder->ShrinkWhileDecoding(hint);
    // Shrinking changes the inner decoder's `size`; without copying it again, callers would expect
    // rows of the old width and count.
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
  // Bytes that make up a whole RGB file stay one, whatever the stream's name or its tail would
  // suggest.
  if (picture_kind_detail::IsWholeRgbFile(start, stream.known_size)) return std::nullopt;
  const std::vector<uint8_t> tail = PeekTail(stream, kSauceBytes);
  // The start is peeked again, so that nothing here depends on `start` still being valid after
  // PeekTail.
  return TextArtKindOf(Peek(stream, kPictureKindBytes), ReadSauce(tail), stream.name);
}

namespace {

PictureKind SniffByFirstBytes(PictureStream& stream) {
  const PictureKind kind = PictureKindOf(Peek(stream, kPictureKindBytes), stream.known_size);
  // PNG and JPEG return before the read-ahead below, so from a pipe they can still be decoded as
  // their bytes come.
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
  // Text art is tried only where the first bytes gave no other kind, so a recognised signature
  // wins over a name or a SAUCE record.
  if (kind == PictureKind::rgb && SniffTextArt(stream)) return PictureKind::text_art;
  return kind;
}

PictureSize PixelShapeOfDensity(uint32_t across, uint32_t down) {
  // The products are made in 64 bits, as four times a 32-bit figure can overflow. Exactly 4:1 is
  // still accepted: 400 by 100 gives {1, 4}, while 401 by 100 gives {1, 1}.
  if (across == 0 || down == 0 || across > 4 * uint64_t{down} || down > 4 * uint64_t{across}) return {1, 1};
  const uint32_t common = std::gcd(across, down);
  // Pixels that are denser across are narrower.
  return {int(down / common), int(across / common)};
}

std::vector<uint32_t> ColorNumbersOf(const uint8_t* rgb, size_t entries) {
  std::vector<uint32_t> numbers(entries);
  // The bytes 0x12, 0x34, 0x56 become 0x123456; `rgb` must hold three bytes for each entry.
  for (size_t i = 0; i < entries; ++i)
    numbers[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  return numbers;
}

int ReductionFor(PictureSize full, const DecodeHint& hint) {
  // Tried from the strongest down, so the first that fits is the largest. For 1001x600 and at
  // least 250x150, 1/8 gives 126x75, too small; 1/4 gives 251x150 and is taken.
  for (const int denominator : {8, 4, 2}) {
    if (ReducedSide(full.width_px, denominator) >= hint.at_least.width_px &&
        ReducedSide(full.height_px, denominator) >= hint.at_least.height_px)
      return denominator;
  }
  return 1;
}

int WholeReductionFor(PictureSize full, const DecodeHint& hint) {
  if (int64_t(full.width_px) * full.height_px <= kHugePicturePixels) return 1;
  // Dividing whole numbers rounds down, which keeps both sides at or above the hint: 20000x10000
  // for at least 640x480 gives min(31, 20) = 20, so 1000x500. The inner max avoids dividing by
  // zero; the outer one gives 1 where the hint is larger than the picture.
  return std::max(1, std::min(full.width_px / std::max(hint.at_least.width_px, 1),
                              full.height_px / std::max(hint.at_least.height_px, 1)));
}

PictureError UnreadKindError(PictureKind kind, std::string_view reader) {
  // Every kind but video gets the PNM wording, so another kind that is known but not read would
  // need a case of its own here.
  const std::string what = kind == PictureKind::video ? "an MP4 or QuickTime video"
                                                      : "a plain-text PPM/PGM, a PBM or a PAM file (only binary PPM "
                                                        "and PGM are read)";
  return PictureError("is " + what + "; " + std::string(reader) + " reads " + OpenedFormats() + " and RGB files");
}

std::string NotAPicture(std::string_view file_name, std::string_view misfit, std::string_view reader) {
  // Only the extension is asked here: an RGB name gets the exact misfit, another known name just
  // the denial, and an unknown one both the list of formats and the misfit.
  const std::optional<PictureKind> named = PictureKindOfName(file_name);
  if (named == PictureKind::rgb) return "not a whole RGB file: " + std::string(misfit);
  if (named) return "not a " + std::string(PictureKindName(*named)) + " file";
  return "not a picture " + std::string(reader) + " reads (" + OpenedFormats() + " or RGB); read as an RGB file, " +
         std::string(misfit);
}

namespace {

// The decoder of each kind the command line opens, from which OpenPicture
// dispatches: a new format's decoder is one row.
using OpenDecoder = std::unique_ptr<PictureDecoder> (*)(PictureStream& stream, PictureKind kind,
                                                        const DecodeChoice& choice);
struct Decoder {
  PictureKind kind;
  OpenDecoder open;
};
// A new row needs the count raised too. The lambdas capture nothing, so they convert to plain
// function pointers and the table can be searched at compile time.
constexpr std::array<Decoder, 12> kDecoders = {{
    {PictureKind::png, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenPng(stream); }},
    {PictureKind::jpeg, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenJpeg(stream); }},
    {PictureKind::gif,
     [](PictureStream& stream, PictureKind, const DecodeChoice& choice) { return OpenGif(stream, choice.frame); }},
    {PictureKind::bmp, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenBmp(stream); }},
    {PictureKind::tiff, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenTiff(stream); }},
    {PictureKind::webp, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenWebp(stream); }},
    {PictureKind::heic,
     [](PictureStream& stream, PictureKind kind, const DecodeChoice&) { return OpenHeif(stream, kind); }},
    {PictureKind::avif,
     [](PictureStream& stream, PictureKind kind, const DecodeChoice&) { return OpenHeif(stream, kind); }},
    {PictureKind::pcx, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenPcx(stream); }},
    {PictureKind::ilbm, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenIlbm(stream); }},
    {PictureKind::pnm, [](PictureStream& stream, PictureKind, const DecodeChoice&) { return OpenPnm(stream); }},
    {PictureKind::text_art,
     [](PictureStream& stream, PictureKind, const DecodeChoice& choice) {
       // The dereference relies on SniffTextArt answering as it did when SniffPicture chose text
       // art by it, so nothing may be taken from the stream between the two.
       return OpenTextArt(stream, *SniffTextArt(stream), choice.text_rows);
     }},
}};

constexpr const Decoder* DecoderOf(PictureKind kind) {
  for (const Decoder& decoder : kDecoders)
    if (decoder.kind == kind) return &decoder;
  // Null sends OpenPicture to OpenRgb.
  return nullptr;
}

// Every kind the formats' table says is opened has its decoder, and no other.
constexpr bool EveryOpenedKindHasADecoder() {
  // The comparison fails both ways: for a kind marked as opened without a row above, and for a row
  // whose kind isn't marked as opened.
  for (const PictureFormat& format : kPictureFormats)
    if ((DecoderOf(format.kind) != nullptr) != CommandLineOpens(format.kind)) return false;
  return true;
}
static_assert(EveryOpenedKindHasADecoder());

}  // namespace

std::unique_ptr<PictureDecoder> OpenPicture(PictureStream& stream, int frame) {
  return OpenPicture(stream, DecodeChoice{frame, {}});
}

std::unique_ptr<PictureDecoder> OpenPicture(PictureStream& stream, const DecodeChoice& choice) {
  // Checked before sniffing, so that an empty input is reported as empty and not as a misfit of
  // some format.
  if (Peek(stream, 1).empty()) throw PictureError("is empty, not a picture");
  const PictureKind kind = SniffPicture(stream);
  // The RGB file, and the kinds known but not read, which it says as what
  // they are.
  const Decoder* const known = DecoderOf(kind);
  std::unique_ptr<PictureDecoder> decoder =
      known != nullptr ? known->open(stream, kind, choice) : OpenRgb(stream, kind);
  // Set before the wrapping below, because SrgbRows copies `full_size` when it is made, and before
  // a caller can shrink the picture, while `size` is still the stored one.
  decoder->full_size = decoder->size;
  if (!decoder->color.SaysNothing()) decoder = std::make_unique<SrgbRows>(std::move(decoder));
  return decoder;
}

}  // namespace retroview
