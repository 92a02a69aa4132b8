// GIF input through giflib: the first frame on the logical screen, black
// wherever that frame leaves the screen open or marks a pixel transparent.
// A frame that is not interlaced comes row by row as the file comes in; an
// interlaced one, whose passes fill rows in out of order, is held whole as
// colour numbers.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/rgb_header.h"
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

  // Reads records up to the first frame's pixels, noting its transparent
  // colour on the way.
  void ReadToFirstFrame() {
    for (;;) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) Fail();
      if (record == TERMINATE_RECORD_TYPE)
        throw PictureError("not a readable GIF: it holds no picture, only its header");
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) Fail();
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
          GraphicsControlBlock control{};
          if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
        }
        while (block != nullptr)
          if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) Fail();
        continue;
      }
      if (record == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail();
        return;
      }
    }
  }

  void ReadRows(RowSink& sink) override {
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr) throw PictureError("not a readable GIF: the picture has no colour table");
    // Every colour number's RGB; those the table does not reach, and the
    // transparent one, black.
    std::vector<uint8_t> colors(256 * 3, 0);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
      colors[3 * size_t(i)] = map->Colors[i].Red;
      colors[3 * size_t(i) + 1] = map->Colors[i].Green;
      colors[3 * size_t(i) + 2] = map->Colors[i].Blue;
    }
    if (transparent >= 0 && transparent < 256) std::memset(&colors[3 * size_t(transparent)], 0, 3);

    const int frame_width = std::max(frame.Width, 0), frame_height = std::max(frame.Height, 0);
    // The part of the frame that lies on the screen.
    const int left = std::clamp(frame.Left, 0, size.width_px), top = std::clamp(frame.Top, 0, size.height_px);
    const int right = std::clamp(frame.Left + frame_width, left, size.width_px);
    const int bottom = std::clamp(frame.Top + frame_height, top, size.height_px);

    std::vector<GifPixelType> indices;
    if (frame.Interlace) {
      indices.resize(size_t(frame_width) * size_t(frame_height));
      const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < frame_height; y += steps[pass])
          if (DGifGetLine(gif.get(), &indices[size_t(y) * size_t(frame_width)], frame_width) == GIF_ERROR) Fail();
    } else {
      indices.resize(size_t(frame_width));
    }

    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1), 0);
    for (int y = 0; y < size.height_px; ++y) {
      const int frame_y = y - frame.Top;
      std::fill(rgb.begin(), rgb.end(), 0);
      if (frame_y >= 0 && frame_y < frame_height) {
        const GifPixelType* line = indices.data();
        if (frame.Interlace) {
          line += size_t(frame_y) * size_t(frame_width);
        } else if (DGifGetLine(gif.get(), indices.data(), frame_width) == GIF_ERROR) {
          Fail();
        }
        if (y >= top && y < bottom)
          for (int x = left; x < right; ++x)
            std::memcpy(&rgb[3 * size_t(x)], &colors[3 * size_t(line[x - frame.Left])], 3);
      }
      sink.Row(rgb.data());
    }
    // Frame rows above the screen's top are read above; those below its
    // bottom need not be: the picture is whole.
  }

  PictureStream& stream;
  std::unique_ptr<GifFileType, GifCloser> gif;
  int transparent = NO_TRANSPARENT_COLOR;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenGif(PictureStream& stream) {
  auto decoder = std::make_unique<GifDecoder>(stream);
  int error = 0;
  decoder->gif.reset(DGifOpen(&stream, ReadFromStream, &error));
  if (!decoder->gif) decoder->Fail(error);
  decoder->ReadToFirstFrame();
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
  decoder->size = {width, height};
  return decoder;
}

}  // namespace retroview
