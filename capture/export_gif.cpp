#include "capture/export_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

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
using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

void RequireGraphics(const VideoAdapter& adapter) {
  if (!InGraphicsMode(adapter) || adapter.width_px <= 0 || adapter.height_px <= 0)
    throw std::invalid_argument("no graphics screen to write as GIF");
}

// The colours the screen shows now in colour-number order, as many as a GIF
// table of 2, 4, 16 or 256 entries holds (black beyond the screen's).
std::vector<uint32_t> TableColors(const VideoAdapter& adapter) {
  const int colors = adapter.num_colors <= 2 ? 2 : adapter.num_colors <= 4 ? 4 : adapter.num_colors <= 16 ? 16 : 256;
  std::vector<uint32_t> table(static_cast<size_t>(colors), 0);
  for (int i = 0; i < colors && i < adapter.num_colors; ++i) table[size_t(i)] = adapter.screen_colors[size_t(i)];
  return table;
}

ColorMap MapOf(const std::vector<uint32_t>& table) {
  ColorMap map(GifMakeMapObject(static_cast<int>(table.size()), nullptr));
  if (!map) throw std::runtime_error("not enough memory for a GIF colour table");
  for (size_t i = 0; i < table.size(); ++i)
    map->Colors[i] = {static_cast<GifByteType>(table[i] >> 16), static_cast<GifByteType>(table[i] >> 8),
                      static_cast<GifByteType>(table[i])};
  return map;
}

// The screen's colour numbers, row by row. Colour numbers beyond the table
// cannot be drawn; the screen holds none.
std::vector<GifPixelType> ScreenNumbers(const VideoAdapter& adapter, size_t table_size) {
  std::vector<GifPixelType> numbers(static_cast<size_t>(adapter.width_px) * static_cast<size_t>(adapter.height_px));
  for (size_t i = 0; i < numbers.size(); ++i)
    numbers[i] = static_cast<GifPixelType>(adapter.memory[i] < table_size ? adapter.memory[i] : 0);
  return numbers;
}

[[noreturn]] void Refused(int error) {
  throw std::runtime_error(std::string("cannot write a GIF: ") + GifErrorString(error));
}

// Closes the file, throwing giflib's complaint where it or anything
// written before failed (`written` false: the error the file holds).
void CloseGif(GifFileType* gif, bool written) {
  int error = 0;
  const int failure = gif->Error;
  if (EGifCloseFile(gif, &error) != GIF_OK && written) {
    written = false;
  } else if (!written) {
    error = failure;
  }
  if (!written) Refused(error);
}

// A part of the screen, `width` x `height` colour numbers row by row,
// placed at (`left`, `top`), with a table of its own where `local` is one.
struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<GifPixelType> pixels;
};

bool PutImage(GifFileType* gif, const GifImage& image, const ColorMapObject* local) {
  if (EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, false, local) != GIF_OK) return false;
  for (int y = 0; y < image.height; ++y)
    if (EGifPutLine(gif, const_cast<GifPixelType*>(&image.pixels[size_t(y) * size_t(image.width)]), image.width) !=
        GIF_OK)
      return false;
  return true;
}

// How many bytes the image packs into with a table of `table_size`
// entries: what two ways of writing a frame are compared by.
size_t PackedSize(const GifImage& image, size_t table_size) {
  std::vector<uint8_t> scratch;
  int error = 0;
  GifFileType* gif = EGifOpen(&scratch, AppendTo, &error);
  if (gif == nullptr) Refused(error);
  const ColorMap map = MapOf(std::vector<uint32_t>(table_size, 0));
  const bool written =
      EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get()) == GIF_OK && PutImage(gif, image, nullptr);
  CloseGif(gif, written);
  return scratch.size();
}

bool PutGraphicsControl(GifFileType* gif, uint16_t delay, int transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = transparent;
  GifByteType block[4];
  const size_t size = EGifGCBToExtension(&control, block);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), block) == GIF_OK;
}

bool PutLoopCount(GifFileType* gif, uint16_t loops) {
  const GifByteType count[3] = {1, static_cast<GifByteType>(loops & 0xFF), static_cast<GifByteType>(loops >> 8)};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, count) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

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
  RequireGraphics(adapter);
  const std::vector<uint32_t> table = TableColors(adapter);
  const ColorMap map = MapOf(table);
  std::vector<uint8_t> file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, AppendTo, &error);
  if (gif == nullptr) Refused(error);
  gif->AspectByte = GifAspectByte(adapter.width_px, OneScreenHeight(adapter));
  const GifImage image{0, 0, adapter.width_px, adapter.height_px, ScreenNumbers(adapter, table.size())};
  const bool written = EGifPutScreenDesc(gif, adapter.width_px, adapter.height_px, 8, 0, map.get()) == GIF_OK &&
                       PutImage(gif, image, nullptr);
  CloseGif(gif, written);
  return file;
}

AnimatedGif::AnimatedGif(std::optional<uint16_t> loop_count) : loop_count_(loop_count) {}

AnimatedGif::~AnimatedGif() {
  if (gif_ == nullptr) return;
  int ignored = 0;
  EGifCloseFile(gif_, &ignored);
}

void AnimatedGif::Add(const VideoAdapter& screen, uint16_t delay) {
  RequireGraphics(screen);
  const std::vector<uint32_t> colors = TableColors(screen);
  std::vector<GifPixelType> numbers = ScreenNumbers(screen, colors.size());
  if (gif_ == nullptr) {
    int error = 0;
    gif_ = EGifOpen(&file_, AppendTo, &error);
    if (gif_ == nullptr) Refused(error);
    width_ = screen.width_px;
    height_ = screen.height_px;
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte = GifAspectByte(width_, height_);
    const ColorMap map = MapOf(colors);
    const GifImage whole{0, 0, width_, height_, numbers};
    if (EGifPutScreenDesc(gif_, width_, height_, 8, 0, map.get()) != GIF_OK ||
        (loop_count_ && !PutLoopCount(gif_, *loop_count_)) || !PutGraphicsControl(gif_, delay, NO_TRANSPARENT_COLOR) ||
        !PutImage(gif_, whole, nullptr))
      Refused(gif_->Error);
    global_colors_ = previous_colors_ = colors;
    previous_ = std::move(numbers);
    return;
  }
  if (screen.width_px != width_ || screen.height_px != height_)
    throw std::invalid_argument("the frames of an animated GIF are all of one size");
  // Only where the colour numbers mean what they meant can the frame be
  // drawn over the one before: otherwise it is written whole.
  const bool same_colors = colors == previous_colors_;
  int left = width_, top = height_, right = 0, bottom = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const size_t at = size_t(y) * size_t(width_) + size_t(x);
      if (same_colors && numbers[at] == previous_[at]) continue;
      left = std::min(left, x), right = std::max(right, x + 1);
      top = std::min(top, y), bottom = std::max(bottom, y + 1);
    }
  // A frame that changes nothing is still a frame, for its delay: one pixel
  // as it was.
  if (right == 0) left = top = 0, right = bottom = 1;
  GifImage plain{left, top, right - left, bottom - top, {}};
  plain.pixels.reserve(size_t(plain.width) * size_t(plain.height));
  std::array<bool, 256> used{};
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const size_t at = size_t(y) * size_t(width_) + size_t(x);
      plain.pixels.push_back(numbers[at]);
      if (numbers[at] != previous_[at]) used[numbers[at]] = true;
    }
  // The unchanged pixels as a colour number no changed one has, so that
  // they let the frame before show through.
  int transparent = NO_TRANSPARENT_COLOR;
  if (same_colors)
    for (size_t i = 0; i < colors.size(); ++i)
      if (!used[i]) {
        transparent = static_cast<int>(i);
        break;
      }
  const GifImage* chosen = &plain;
  GifImage see_through = plain;
  if (transparent != NO_TRANSPARENT_COLOR) {
    size_t i = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x, ++i)
        if (const size_t at = size_t(y) * size_t(width_) + size_t(x); numbers[at] == previous_[at])
          see_through.pixels[i] = static_cast<GifPixelType>(transparent);
    if (PackedSize(see_through, colors.size()) < PackedSize(plain, colors.size()))
      chosen = &see_through;
    else
      transparent = NO_TRANSPARENT_COLOR;
  }
  const ColorMap local = colors != global_colors_ ? MapOf(colors) : ColorMap();
  if (!PutGraphicsControl(gif_, delay, transparent) || !PutImage(gif_, *chosen, local.get())) Refused(gif_->Error);
  previous_colors_ = colors;
  previous_ = std::move(numbers);
}

std::vector<uint8_t> AnimatedGif::Finish() {
  if (gif_ == nullptr) throw std::invalid_argument("an animated GIF needs a frame");
  GifFileType* gif = std::exchange(gif_, nullptr);
  CloseGif(gif, true);
  return std::move(file_);
}

}  // namespace retroview
