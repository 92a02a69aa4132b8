/*
 * Encodes the adapter's current screen as a one-frame GIF in memory through giflib. ScreenGif
 * builds the colour table from the screen's colours, opens an encoder whose output goes through
 * AppendTo into a byte vector, then writes the descriptors and the rows in order. After a failed
 * step the later writes are skipped, but the encoder is still closed before the error is thrown.
 */
#include "capture/export_gif.h"

#include <gif_lib.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace retroview {
namespace {

// giflib takes a count other than `size` as a failed write, so the full size is returned once the
// bytes are in the vector.
int AppendTo(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* file = static_cast<std::vector<uint8_t>*>(gif->UserData);
  file->insert(file->end(), bytes, bytes + size);
  return size;
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

uint8_t GifAspectByte(int width_px, int height_px) {
  // A pixel of the 4:3 tube is 4/W wide and 3/H tall.
  const double ratio = (4.0 * height_px) / (3.0 * width_px);
  // 320x200 has ratio 0.833, so 53.3 - 15 rounds to 38; square pixels, as at 640x480, give 49. The
  // lower bound is 1 because a zero byte means that no aspect is given.
  const long byte = std::lround(ratio * 64 - 15);
  return static_cast<uint8_t>(byte < 1 ? 1 : byte > 255 ? 255 : byte);
}

std::vector<uint8_t> ScreenGif(const VideoAdapter& adapter) {
  if (!InGraphicsMode(adapter) || adapter.width_px <= 0 || adapter.height_px <= 0)
    throw std::invalid_argument("no graphics screen to write as GIF");
  // GifMakeMapObject accepts only powers of two, so the count is rounded up to a table size;
  // entries past the mode's colours become black.
  const int colors = adapter.num_colors <= 2 ? 2 : adapter.num_colors <= 4 ? 4 : adapter.num_colors <= 16 ? 16 : 256;
  std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(colors, nullptr));
  if (!map) throw std::runtime_error("not enough memory for a GIF colour table");
  for (int i = 0; i < colors; ++i) {
    const uint32_t rgb = i < adapter.num_colors ? adapter.screen_colors[static_cast<size_t>(i)] : 0;
    map->Colors[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
                      static_cast<GifByteType>(rgb)};
  }
  std::vector<uint8_t> file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, AppendTo, &error);
  if (gif == nullptr) throw std::runtime_error(std::string("cannot write a GIF: ") + GifErrorString(error));
  gif->AspectByte = GifAspectByte(adapter.width_px, adapter.height_px);
  // The image has no table of its own (nullptr) and so uses the screen's.
  bool written = EGifPutScreenDesc(gif, adapter.width_px, adapter.height_px, 8, 0, map.get()) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, adapter.width_px, adapter.height_px, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<size_t>(adapter.width_px));
  for (int y = 0; written && y < adapter.height_px; ++y) {
    const uint8_t* line = &adapter.memory[static_cast<size_t>(y) * static_cast<size_t>(adapter.width_px)];
    // Colour numbers beyond the table cannot be drawn; the screen holds none.
    for (size_t x = 0; x < row.size(); ++x) row[x] = static_cast<GifPixelType>(line[x] < colors ? line[x] : 0);
    written = EGifPutLine(gif, row.data(), adapter.width_px) == GIF_OK;
  }
  // Closing frees `gif`, so the error of a failed write must be read first.
  const int failure = gif->Error;
  // Closing writes the GIF's trailer, so its failure spoils the file too. When a write had failed
  // before, that first error is the one reported.
  if (EGifCloseFile(gif, &error) != GIF_OK && written) {
    written = false;
  } else if (!written) {
    error = failure;
  }
  if (!written) throw std::runtime_error(std::string("cannot write a GIF: ") + GifErrorString(error));
  return file;
}

}  // namespace retroview
