#pragma once
// The screen as an indexed GIF: one frame at the mode's own size, the
// colours the screen shows now as the colour table in colour-number order
// (2, 16 or 256 entries), each pixel its colour number. The screen
// descriptor's aspect byte gives the pixels' shape (4H:3W, as near as its
// sixty-fourths come), for the viewers that honour it.
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/hardware/video_adapter.h"

struct GifFileType;

namespace retroview {

// GIF's aspect byte for a pixel of the screen's: (byte + 15) / 64 is the
// pixel's width over its height.
uint8_t GifAspectByte(int width_px, int height_px);

// The file's bytes. Throws std::invalid_argument outside a graphics mode,
// std::runtime_error when giflib refuses.
std::vector<uint8_t> ScreenGif(const VideoAdapter& adapter);

// Screens of one mode one after another as an animated GIF, encoded as they
// come, so that only the screen before is held. The first is written whole
// with its colours as the global table; each later one as the rectangle
// that changed, over what the one before left, its unchanged pixels there
// transparent where a colour number is free for it and that packs smaller.
// A screen whose colours differ from the first's carries its own table.
class AnimatedGif {
 public:
  // `loop_count`: how often a player plays it over (0: for ever); nothing:
  // once, with no loop block.
  explicit AnimatedGif(std::optional<uint16_t> loop_count);
  ~AnimatedGif();
  AnimatedGif(const AnimatedGif&) = delete;
  AnimatedGif& operator=(const AnimatedGif&) = delete;

  // The next frame, shown for `delay` hundredths of a second. Throws as
  // ScreenGif, and std::invalid_argument for a screen of another size than
  // the first's.
  void Add(const VideoAdapter& screen, uint16_t delay);
  // The file's bytes, once every frame is added.
  std::vector<uint8_t> Finish();

 private:
  std::optional<uint16_t> loop_count_;
  std::vector<uint8_t> file_;
  GifFileType* gif_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> previous_;  // the screen's colour numbers as the frames so far leave it
  std::vector<uint32_t> global_colors_, previous_colors_;
};

}  // namespace retroview
