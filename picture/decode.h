#pragma once
// Reading a picture from its bytes as they come. Each input format has a
// decoder of its own; OpenPicture tells them apart by their first bytes,
// reads the header, and the decoder then hands the rows on one at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/picture_formats.h"
#include "format/picture_kinds.h"
#include "picture/color_profile.h"
#include "picture/input_stream.h"
#include "picture/picture.h"
#include "picture/rows.h"
#include "picture/text_art.h"

namespace retroview {

// What the stream's first bytes say it is (PictureKindOf, told the input's
// size where it is known). Takes nothing from the stream.
PictureKind SniffPicture(PictureStream& stream);

// "is a video; rgbconv reads PNG, JPEG, ..." for a kind that is known but
// not read, said by the program `reader`.
PictureError UnreadKindError(PictureKind kind, std::string_view reader);

// What bytes of no format the decoders know, `file_bytes` long and
// beginning with `start`, are as an RGB file when they are none: "its header
// gives 26984x2664 (215646460 bytes), but the file has 3"; nothing where
// they are a whole RGB file.
std::optional<std::string> RgbMisfit(std::span<const uint8_t> start, uint64_t file_bytes);

// Why such a file is no picture, said by the program `reader`: where the
// extension of `file_name` names a format, that it is not one ("not a PNG
// file"); otherwise that it is of no format read, with `misfit`.
std::string NotAPicture(std::string_view file_name, std::string_view misfit, std::string_view reader);

// How far a decoder may shrink the picture while it decodes, where its
// format lets it do so cheaply: the smallest size both sides must keep.
// Zero: the full size.
struct DecodeHint {
  PictureSize at_least;
};

// The largest of the reductions 1/8, 1/4, 1/2 that leaves a picture of
// `full` size at least `hint.at_least` both ways (each side rounded up, as
// the decoders round), as its denominator; 1 for none.
int ReductionFor(PictureSize full, const DecodeHint& hint);

// A side reduced to 1/`denominator`, rounded up.
constexpr int ReducedSide(int side, int denominator) { return (side + denominator - 1) / denominator; }

// A picture above this many pixels is huge. Where a decoder knows that most
// of one is black (frames far apart on a screen, run-length data that skips
// or ends early), it hands it on by WholeReductionFor, so that the black
// costs nothing, in time as in memory: streaming the size the file only
// claims would. Pictures people show stay far below it.
inline constexpr int64_t kHugePicturePixels = int64_t(1) << 24;

// For a huge picture of `full` size, the largest whole reduction that
// leaves it at least `hint.at_least` both ways; 1 for one that is not huge.
int WholeReductionFor(PictureSize full, const DecodeHint& hint);

struct PictureDecoder {
  virtual ~PictureDecoder() = default;
  // Every row, top to bottom as stored, to `sink`, at `size`. Throws
  // PictureError for a damaged picture, PictureInterrupted, and whatever the
  // sink throws.
  virtual void ReadRows(RowSink& sink) = 0;
  // Asks for the picture at a smaller size, before ReadRows: a decoder that
  // can shrink cheaply picks the largest reduction whose both sides still
  // reach `hint.at_least` and sets `size` to it. The others keep theirs.
  virtual void ShrinkWhileDecoding(const DecodeHint& hint) { (void)hint; }

  PictureSize size;       // as stored, or as shrunk
  PictureSize full_size;  // as stored
  int orientation = 1;    // Exif: 1 as stored; 2 to 8 turned or mirrored (see orientation.h)
  // A pixel's width and height in proportion, where the file says its
  // pixels are not square (1:1 otherwise).
  PictureSize pixel_shape{1, 1};
  // An indexed picture's colours in the order of their numbers, as
  // 0xRRGGBB: the screen keeps those numbers where it shows the picture's
  // colours exactly. Empty for a picture of no palette.
  std::vector<uint32_t> color_numbers;
  // What the file says its colours mean; OpenPicture makes the rows (and
  // color_numbers) sRGB by it, so that no one after it need know.
  ColorDescription color;
};

// The colour numbers of a table of `entries` colours, three bytes (red,
// green, blue) each.
std::vector<uint32_t> ColorNumbersOf(const uint8_t* rgb, size_t entries);

// The shape of a pixel (its width and height in proportion) of a file that
// says how many pixels fill a unit across and down; 1:1 where a figure is
// missing or the two are more than 4:1 apart (no picture of the period had
// such pixels, and a damaged header must not squash a picture to a line).
PictureSize PixelShapeOfDensity(uint32_t across, uint32_t down);

// Reads the header. Throws PictureError for an empty input, an unreadable
// header, or a picture larger than an RGB file holds.
// `frame`: of an animation, the frame to be read (0 the first), composed
// over those before it as a player shows it; other formats have only 0.
std::unique_ptr<PictureDecoder> OpenPicture(PictureStream& stream, int frame = 0);
// What is read of a picture that holds more than one screen: an
// animation's frame, the rows of text art a screen shows.
struct DecodeChoice {
  int frame = 0;
  TextArtRows text_rows;
};
std::unique_ptr<PictureDecoder> OpenPicture(PictureStream& stream, const DecodeChoice& choice);

std::unique_ptr<PictureDecoder> OpenPng(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenJpeg(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenPnm(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenGif(PictureStream& stream, int frame = 0);
// How many frames a GIF holds, read without unpacking their pixels: those
// whose pixels are there before any damage; 0 for no readable GIF. Throws
// PictureInterrupted.
int CountGifFrames(PictureStream& stream);
// Each of those frames' delay, in hundredths of a second (0 where the file
// gives none).
std::vector<uint16_t> GifFrameDelays(PictureStream& stream);
// Those delays, and how often the animation is played over where the file
// says (its NETSCAPE2.0 block: 0 for ever); nothing: played once.
struct GifTiming {
  std::vector<uint16_t> delays;
  std::optional<uint16_t> loop_count;
};
GifTiming ReadGifTiming(PictureStream& stream);
// The frames of a GIF one after another, each composed over those before
// it as OpenGif(stream, k) composes frame k, but each decoded once: for
// going through them all. What composing holds is OpenGif's for a later
// frame.
struct ComposedFrame {
  PictureSize size;         // the picture's, as OpenGif gives it (reduced as the hint lets it)
  PictureSize pixel_shape;  // as OpenGif gives it
  std::vector<uint8_t> rgb;
};
class GifFrameSequence {
 public:
  // Throws as OpenGif.
  explicit GifFrameSequence(PictureStream& stream);
  ~GifFrameSequence();
  // The next frame (the first, at the first call) into `frame`, a huge
  // one reduced as ShrinkWhileDecoding does with `hint`; false after the
  // last. Throws PictureError for a damaged frame, PictureInterrupted.
  bool Next(ComposedFrame& frame, const DecodeHint& hint = {});

 private:
  std::unique_ptr<PictureDecoder> decoder_;
  int number_ = -1;  // of the frame composed
};
std::unique_ptr<PictureDecoder> OpenBmp(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenTiff(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenWebp(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenHeif(PictureStream& stream, PictureKind kind);
std::unique_ptr<PictureDecoder> OpenPcx(PictureStream& stream);
std::unique_ptr<PictureDecoder> OpenIlbm(PictureStream& stream);
// Text art (ANSI, BinaryText, XBin) drawn as the VGA showed its cells.
// `rows`: those drawn, of art taller than a screen.
std::unique_ptr<PictureDecoder> OpenTextArt(PictureStream& stream, TextArtKind kind, const TextArtRows& rows = {});
// The text art a stream of no signature is, told by its SAUCE record or its
// name where the stream lets it be (tells_text_art); nothing for none.
std::optional<TextArtKind> SniffTextArt(PictureStream& stream);
// `other`: a kind known but not read (other_pnm, video), whose name is said
// instead of the RGB file's own complaint if the bytes are no RGB file;
// PictureKind::rgb for none.
std::unique_ptr<PictureDecoder> OpenRgb(PictureStream& stream, PictureKind other);

}  // namespace retroview
