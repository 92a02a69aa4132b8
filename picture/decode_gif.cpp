// GIF input through giflib: the first frame on the logical screen, black
// wherever that frame leaves the screen open or marks a pixel transparent.
// A frame that is not interlaced comes row by row as the file comes in; an
// interlaced one, whose passes fill rows in out of order, is held as colour
// numbers, the rows on the screen alone, each once it is decoded. A later
// frame of an animation is composed as a player shows it: each frame drawn
// over what the one before left, as that one's disposal says, on a screen
// that starts black. Only the tiles of the screen
// the frames so far have drawn on are held (the rest is black), and one copy
// of them where a frame is to be undone: a logical screen far larger than
// its frames costs little more than they do. A huge logical screen that
// its frames leave partly open is shown as their union (found in a first
// pass over the packed frames), so that a frame costs what they span and
// not what the screen claims. A huge picture is handed on reduced to about
// the size it is shown at, and the black between frames far apart then
// costs nothing: in time too, a frame costs what its frames drew and what
// is shown.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/block_means.h"
#include "picture/decode.h"

namespace retroview {
namespace {

int ReadFromStream(GifFileType* gif, GifByteType* out, int size) {
  auto* stream = static_cast<PictureStream*>(gif->UserData);
  return static_cast<int>(ReadSome(*stream, out, static_cast<size_t>(size)));
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

struct GifDecoder : PictureDecoder {
  explicit GifDecoder(PictureStream& input) : stream(input) {}

  [[noreturn]] void Fail(int error) const {
    ThrowIfTroubled(stream);
    // giflib's own words for an end of data are "Failed to read from given
    // file"; the stream knows it simply ended.
    if (error == D_GIF_ERR_READ_FAILED)
      throw PictureError("not a readable GIF: the file ends before the picture does (truncated)");
    const char* text = GifErrorString(error);
    throw PictureError(std::string("not a readable GIF: ") + (text ? text : "unknown error"));
  }

  [[noreturn]] void Fail() const { Fail(gif->Error); }

  // Reads records up to the next frame's pixels, noting its transparent
  // colour and disposal on the way; false at the end of the file.
  bool ReadToNextFrame() {
    // A graphics control block speaks for the one frame after it.
    transparent = NO_TRANSPARENT_COLOR;
    disposal = DISPOSAL_UNSPECIFIED;
    delay = 0;
    for (;;) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) Fail();
      if (record == TERMINATE_RECORD_TYPE) return false;
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) Fail();
        // An application block "NETSCAPE2.0" whose first sub-block is
        // 1 says how often the animation is played over (0: for ever).
        const bool loop_block = code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11 &&
                                std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
          GraphicsControlBlock control{};
          if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            transparent = control.TransparentColor;
            disposal = control.DisposalMode;
            delay = control.DelayTime;
          }
        }
        for (bool first = true; block != nullptr; first = false) {
          if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) Fail();
          if (loop_block && first && block != nullptr && block[0] >= 3 && block[1] == 1)
            loop_count = static_cast<uint16_t>(block[2] | block[3] << 8);
        }
        continue;
      }
      if (record == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail();
        return true;
      }
    }
  }

  void ReadToFirstFrame() {
    if (!ReadToNextFrame()) throw PictureError("not a readable GIF: it holds no picture, only its header");
  }

  // Every colour number's RGB for the frame just begun; those the table
  // does not reach, and the transparent one, black.
  std::vector<uint8_t> FrameColors() const {
    const ColorMapObject* map = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    if (map == nullptr) throw PictureError("not a readable GIF: the picture has no colour table");
    std::vector<uint8_t> colors(256 * 3, 0);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
      colors[3 * size_t(i)] = map->Colors[i].Red;
      colors[3 * size_t(i) + 1] = map->Colors[i].Green;
      colors[3 * size_t(i) + 2] = map->Colors[i].Blue;
    }
    if (transparent >= 0 && transparent < 256) std::memset(&colors[3 * size_t(transparent)], 0, 3);
    return colors;
  }

  // The frame just begun's place on the picture: on the logical screen,
  // less where the picture starts on it.
  int FrameLeft() const { return gif->Image.Left - origin_x; }
  int FrameTop() const { return gif->Image.Top - origin_y; }

  // The part of the frame just begun that lies on the picture.
  struct Area {
    int left, top, right, bottom;
  };
  Area OnScreen() const {
    const GifImageDesc& frame = gif->Image;
    const int left = std::clamp(FrameLeft(), 0, shown.width_px), top = std::clamp(FrameTop(), 0, shown.height_px);
    return {left, top, std::clamp(FrameLeft() + std::max(frame.Width, 0), left, shown.width_px),
            std::clamp(FrameTop() + std::max(frame.Height, 0), top, shown.height_px)};
  }

  // Passes over the pixels of the frame just begun as they are packed,
  // never unpacked: false where they are damaged or end early.
  bool PassOverPixels() {
    int code_size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif.get(), &code_size, &block) == GIF_ERROR) return false;
    while (block != nullptr)
      if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return false;
    return true;
  }

  // The union of where the frames lie on the screen, from the frame just
  // begun to the last one that can be shown; right == left where none does.
  Area FramesUnion() {
    Area all{shown.width_px, shown.height_px, 0, 0};
    try {
      do {
        if (const Area area = OnScreen(); area.right > area.left && area.bottom > area.top)
          all = {std::min(all.left, area.left), std::min(all.top, area.top), std::max(all.right, area.right),
                 std::max(all.bottom, area.bottom)};
        if (!PassOverPixels()) break;
      } while (ReadToNextFrame());
    } catch (const PictureError&) {
      // A damaged record ends the frames that can be shown.
    }
    if (all.right <= all.left || all.bottom <= all.top) return {0, 0, 0, 0};
    return all;
  }

  // The colour numbers of the frame just begun where it lies on the screen,
  // `area`: a row for each of its screen rows, holding the pixels from
  // area.left on, its interlaced passes put in their places. A row is made
  // only once its pixels have been decoded, so a header that claims a huge
  // frame and data that stop short cost what was decoded, never the claim.
  struct FrameRows {
    std::vector<std::vector<GifPixelType>> rows;  // by screen row from area.top; empty until decoded
  };
  FrameRows ReadWholeFrame(const Area& area) {
    const GifImageDesc& frame = gif->Image;
    FrameRows read;
    read.rows.resize(size_t(area.bottom - area.top));
    std::vector<GifPixelType> line(size_t(std::max(frame.Width, 0)));
    const int interlaced_starts[] = {0, 4, 2, 1}, interlaced_steps[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = frame.Interlace ? interlaced_starts[pass] : 0,
                step = frame.Interlace ? interlaced_steps[pass] : 1;
      for (int y = start; y < frame.Height; y += step) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) Fail();
        const int screen_y = y + FrameTop();
        if (screen_y < area.top || screen_y >= area.bottom || area.right == area.left) continue;
        const auto from = line.begin() + (area.left - FrameLeft());
        read.rows[size_t(screen_y - area.top)].assign(from, from + (area.right - area.left));
      }
    }
    return read;
  }

  // The screen as the frames so far have drawn it, in tiles: a tile no frame
  // has touched is black and holds nothing.
  struct Covered {
    static constexpr int kTile = 64;
    int width = 0, across = 0;
    std::vector<std::vector<uint8_t>> tiles;  // row by row; empty: black

    Covered() = default;
    Covered(int screen_width, int screen_height)
        : width(screen_width),
          across((screen_width + kTile - 1) / kTile),
          tiles(size_t(across) * size_t((screen_height + kTile - 1) / kTile)) {}

    std::vector<uint8_t>& TileOf(int x, int y) { return tiles[size_t(y / kTile) * size_t(across) + size_t(x / kTile)]; }
    static size_t Offset(int x, int y) { return 3 * (size_t(y % kTile) * kTile + size_t(x % kTile)); }

    uint8_t* At(int x, int y) {
      std::vector<uint8_t>& tile = TileOf(x, y);
      if (tile.empty()) tile.assign(3 * kTile * kTile, 0);
      return &tile[Offset(x, y)];
    }

    // Black again, where anything was drawn.
    void Clear(const Area& area) {
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
          if (std::vector<uint8_t>& tile = TileOf(x, y); !tile.empty()) std::memset(&tile[Offset(x, y)], 0, 3);
    }

    // Row y of the screen into `rgb` (the screen's width), black where
    // nothing was drawn.
    void CopyRow(int y, uint8_t* rgb) {
      std::memset(rgb, 0, 3 * size_t(width));
      for (int column = 0; column < across; ++column) {
        const std::vector<uint8_t>& tile = tiles[size_t(y / kTile) * size_t(across) + size_t(column)];
        if (tile.empty()) continue;
        const int x = column * kTile, pixels = std::min(kTile, width - x);
        std::memcpy(&rgb[3 * size_t(x)], &tile[Offset(0, y)], 3 * size_t(pixels));
      }
    }

    // The whole screen into `means`, the tiles drawn on alone: a part of a
    // row for each tile and row, the rows of one block row at a time.
    void AddTo(BlockMeans& means, int height, int denominator) const {
      for (int top = 0; top < height;) {
        const int bottom = std::min({height, (top / kTile + 1) * kTile, (top / denominator + 1) * denominator});
        for (int column = 0; column < across; ++column) {
          const std::vector<uint8_t>& tile = tiles[size_t(top / kTile) * size_t(across) + size_t(column)];
          if (tile.empty()) continue;
          const int x = column * kTile, right = std::min(width, x + kTile);
          for (int y = top; y < bottom; ++y) means.Add(y, x, right, &tile[Offset(0, y)]);
        }
        top = bottom;
      }
    }
  };

  // Draws the frame just begun, number `number`, over `composed`, keeping
  // what its disposal is to undo it to where `keep_before`.
  void DrawComposedFrame(int number, bool keep_before) {
    const GifImageDesc& frame = gif->Image;
    CheckSideLimits(frame.Width, frame.Height, "a frame");
    if (frame.Width <= 0 || frame.Height <= 0)
      throw PictureError("not a readable GIF: its frame " + std::to_string(number + 1) + " has no pixels");
    shown_disposal = disposal;
    shown_area = OnScreen();
    if (keep_before && shown_disposal == DISPOSE_PREVIOUS) before = composed;
    const std::vector<uint8_t> colors = FrameColors();
    const FrameRows indices = ReadWholeFrame(shown_area);
    // Transparent pixels leave what is under them.
    for (int y = shown_area.top; y < shown_area.bottom; ++y) {
      const GifPixelType* line = indices.rows[size_t(y - shown_area.top)].data();
      for (int x = shown_area.left; x < shown_area.right; ++x)
        if (line[x - shown_area.left] != transparent)
          std::memcpy(composed.At(x, y), &colors[3 * size_t(line[x - shown_area.left])], 3);
    }
  }

  // The frame drawn last undone as its disposal says.
  void DisposeShownFrame() {
    if (shown_disposal == DISPOSE_BACKGROUND) {
      // Cleared to the background, which a player shows through: black.
      composed.Clear(shown_area);
    } else if (shown_disposal == DISPOSE_PREVIOUS) {
      std::swap(composed, before);
    }
  }

  // The frames up to `wanted` (0: the first), each over what the one before
  // left: `composed` then holds frame `wanted` as shown. Starts with the
  // first frame's descriptor read.
  void Compose(int wanted) {
    composed = Covered(shown.width_px, shown.height_px);
    before = Covered();
    for (int number = 0;; ++number) {
      DrawComposedFrame(number, number < wanted);
      if (number == wanted) return;
      DisposeShownFrame();
      if (!ReadToNextFrame())
        throw PictureError("not a readable GIF: it has no frame " + std::to_string(wanted + 1) + ", only " +
                           std::to_string(number + 1));
    }
  }

  // The frame after the one composed, number `number`, drawn over what that
  // one leaves; false after the last.
  bool ComposeNext(int number) {
    DisposeShownFrame();
    if (!ReadToNextFrame()) return false;
    DrawComposedFrame(number, true);
    return true;
  }

  // A huge picture is handed on at the size it is shown at, or twice it:
  // by the largest whole reduction that leaves at least `hint.at_least`
  // both ways, each pixel the mean of the block it stands for. Of frames
  // far apart, only what they drew costs anything.
  void ShrinkWhileDecoding(const DecodeHint& hint) override {
    reduction = WholeReductionFor(shown, hint);
    size = {ReducedSide(shown.width_px, reduction), ReducedSide(shown.height_px, reduction)};
  }

  // The first frame's rows on the screen into `means`, read as the frame
  // comes (an interlaced one held first, as ReadRows holds it).
  void AddFirstFrame(BlockMeans& means) {
    const GifImageDesc& frame = gif->Image;
    const std::vector<uint8_t> colors = FrameColors();
    const Area area = OnScreen();
    std::vector<uint8_t> rgb(RgbPixelBytes(std::max(area.right - area.left, 0), 1));
    const auto add = [&](int y, const GifPixelType* on_screen) {
      for (int x = area.left; x < area.right; ++x)
        std::memcpy(&rgb[3 * size_t(x - area.left)], &colors[3 * size_t(on_screen[x - area.left])], 3);
      means.Add(y, area.left, area.right, rgb.data());
    };
    if (frame.Interlace) {
      const FrameRows interlaced = ReadWholeFrame(area);
      if (area.right > area.left)
        for (int y = area.top; y < area.bottom; ++y) add(y, interlaced.rows[size_t(y - area.top)].data());
      return;
    }
    std::vector<GifPixelType> line(size_t(std::max(frame.Width, 0)));
    for (int frame_y = 0; frame_y < frame.Height && frame_y + FrameTop() < shown.height_px; ++frame_y) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) Fail();
      const int y = frame_y + FrameTop();
      if (y >= area.top && y < area.bottom && area.right > area.left) add(y, line.data() + (area.left - FrameLeft()));
    }
  }

  void ReadRows(RowSink& sink) override {
    if (reduction > 1) {
      BlockMeans means(shown, reduction, sink);
      if (later_frame)
        composed.AddTo(means, shown.height_px, reduction);
      else
        AddFirstFrame(means);
      means.Finish();
      return;
    }
    if (later_frame) {
      std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1), 0);
      for (int y = 0; y < size.height_px; ++y) {
        composed.CopyRow(y, rgb.data());
        sink.Row(rgb.data());
      }
      return;
    }
    const GifImageDesc& frame = gif->Image;
    const std::vector<uint8_t> colors = FrameColors();
    const int frame_width = std::max(frame.Width, 0), frame_height = std::max(frame.Height, 0);
    const Area area = OnScreen();

    FrameRows interlaced;
    if (frame.Interlace) interlaced = ReadWholeFrame(area);
    std::vector<GifPixelType> line(frame.Interlace ? 0 : size_t(frame_width));

    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1), 0);
    for (int y = 0; y < size.height_px; ++y) {
      const int frame_y = y - FrameTop();
      std::fill(rgb.begin(), rgb.end(), 0);
      if (frame_y >= 0 && frame_y < frame_height) {
        // From area.left on: the row's pixels on the screen.
        const GifPixelType* on_screen = nullptr;
        if (frame.Interlace) {
          if (y >= area.top && y < area.bottom) on_screen = interlaced.rows[size_t(y - area.top)].data();
        } else if (DGifGetLine(gif.get(), line.data(), frame_width) == GIF_ERROR) {
          Fail();
        } else if (area.right > area.left) {
          on_screen = line.data() + (area.left - FrameLeft());
        }
        if (on_screen != nullptr && y >= area.top && y < area.bottom && area.right > area.left)
          for (int x = area.left; x < area.right; ++x)
            std::memcpy(&rgb[3 * size_t(x)], &colors[3 * size_t(on_screen[x - area.left])], 3);
      }
      sink.Row(rgb.data());
    }
    // Frame rows above the screen's top are read above; those below its
    // bottom need not be: the picture is whole.
  }

  PictureStream& stream;
  std::unique_ptr<GifFileType, GifCloser> gif;
  int transparent = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
  int delay = 0;                       // hundredths of a second the frame is shown for
  std::optional<uint16_t> loop_count;  // of the application block met so far
  bool later_frame = false;            // composed, rather than read as it comes
  int origin_x = 0, origin_y = 0;      // where the picture starts on the logical screen
  PictureSize shown;                   // the picture's size before any reduction
  int reduction = 1;                   // handed on at 1/reduction of it (ShrinkWhileDecoding)
  Covered composed;
  Covered before;  // what a frame to be undone was drawn over
  int shown_disposal = DISPOSAL_UNSPECIFIED;
  Area shown_area{0, 0, 0, 0};
};

}  // namespace

namespace {

void StartGif(GifDecoder& decoder) {
  int error = 0;
  decoder.gif.reset(DGifOpen(&decoder.stream, ReadFromStream, &error));
  if (!decoder.gif) decoder.Fail(error);
  decoder.ReadToFirstFrame();
}

// The screen's part that the picture shows: the whole screen, or on a huge
// one that its frames cover less of, their union. An input that cannot be
// read twice (a pipe) is shown whole.
void CropHugeScreen(GifDecoder& decoder) {
  const PictureSize screen = decoder.shown;
  if (int64_t(screen.width_px) * screen.height_px <= kHugePicturePixels || !CanReadAgain(decoder.stream)) return;
  const GifDecoder::Area all = decoder.FramesUnion();
  ReadAgain(decoder.stream);
  StartGif(decoder);
  if (all.right <= all.left || (all.right - all.left == screen.width_px && all.bottom - all.top == screen.height_px))
    return;
  decoder.origin_x = all.left;
  decoder.origin_y = all.top;
  decoder.shown = decoder.size = {all.right - all.left, all.bottom - all.top};
}

// The decoder at the first frame's descriptor, the picture's size and
// pixels' shape taken.
std::unique_ptr<GifDecoder> OpenGifDecoder(PictureStream& stream) {
  auto decoder = std::make_unique<GifDecoder>(stream);
  StartGif(*decoder);
  const GifImageDesc& frame = decoder->gif->Image;
  // A logical screen of no size is taken to be the first frame's.
  int width = decoder->gif->SWidth, height = decoder->gif->SHeight;
  if (width <= 0 || height <= 0) {
    width = frame.Left + frame.Width;
    height = frame.Top + frame.Height;
  }
  CheckSideLimits(width, height, "the picture");
  CheckSideLimits(frame.Width, frame.Height, "its first frame");
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    throw PictureError("not a readable GIF: its first frame has no pixels");
  decoder->shown = decoder->size = {width, height};
  // Opens the file afresh where it crops: `frame` is not to be used after.
  CropHugeScreen(*decoder);
  // The aspect byte: a pixel's width over its height, (byte + 15) / 64.
  if (const int aspect = decoder->gif->AspectByte; aspect != 0)
    decoder->pixel_shape = PixelShapeOfDensity(64, aspect + 15);
  return decoder;
}

}  // namespace

std::unique_ptr<PictureDecoder> OpenGif(PictureStream& stream, int frame_number) {
  std::unique_ptr<GifDecoder> decoder = OpenGifDecoder(stream);
  if (frame_number > 0) {
    decoder->later_frame = true;
    decoder->Compose(frame_number);
  } else if (const ColorMapObject* map =
                 decoder->gif->Image.ColorMap != nullptr ? decoder->gif->Image.ColorMap : decoder->gif->SColorMap) {
    decoder->color_numbers = ColorNumbersOf(decoder->FrameColors().data(), size_t(std::clamp(map->ColorCount, 0, 256)));
  }
  return decoder;
}

GifFrameSequence::GifFrameSequence(PictureStream& stream) : decoder_(OpenGifDecoder(stream)) {}

GifFrameSequence::~GifFrameSequence() = default;

bool GifFrameSequence::Next(ComposedFrame& frame, const DecodeHint& hint) {
  auto& decoder = static_cast<GifDecoder&>(*decoder_);
  if (number_ < 0) {
    decoder.later_frame = true;
    decoder.composed = GifDecoder::Covered(decoder.shown.width_px, decoder.shown.height_px);
    decoder.DrawComposedFrame(0, true);
  } else if (!decoder.ComposeNext(number_ + 1)) {
    return false;
  }
  ++number_;
  decoder.ShrinkWhileDecoding(hint);
  PictureCollector collector(decoder.size);
  decoder.ReadRows(collector);
  frame.size = decoder.size;
  frame.pixel_shape = decoder.pixel_shape;
  frame.rgb = std::move(collector.picture.rgb);
  return true;
}

GifTiming ReadGifTiming(PictureStream& stream) {
  GifDecoder decoder(stream);
  int error = 0;
  decoder.gif.reset(DGifOpen(&stream, ReadFromStream, &error));
  GifTiming timing;
  if (!decoder.gif) return timing;
  try {
    while (decoder.ReadToNextFrame()) {
      timing.loop_count = decoder.loop_count;
      // A frame counts once its pixels are there to the end.
      if (!decoder.PassOverPixels()) return timing;
      timing.delays.push_back(static_cast<uint16_t>(std::clamp(decoder.delay, 0, 0xFFFF)));
    }
  } catch (const PictureError&) {
    // A damaged record ends the count: the frames before it can be shown.
  }
  return timing;
}

std::vector<uint16_t> GifFrameDelays(PictureStream& stream) { return ReadGifTiming(stream).delays; }

int CountGifFrames(PictureStream& stream) { return static_cast<int>(GifFrameDelays(stream).size()); }

}  // namespace retroview
