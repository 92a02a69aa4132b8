#pragma once
// The studio in a terminal that draws pictures (sixel or the kitty graphics
// protocol), for a user with no display server, over ssh say. The terminal
// is held for the studio's whole run: keys unbuffered and unechoed, the
// cursor hidden, the alternate screen, so that the user's own screen comes
// back as it was. The frame is drawn at the top-left cell in whole-number
// blocks of the terminal's pixels that keep the screen's 4:3 shape; the last
// line holds the title, or a message for a while.
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "capture/indexed_image.h"
#include "pc/hardware/terminal_keys.h"
#include "pc/host/terminal_probe.h"
#include "studio/studio_surface.h"

namespace retroview {

// What the terminal draws with and the pixel size of its cells (zero where it
// did not say).
struct TerminalChoice {
  TerminalGraphics graphics = TerminalGraphics::none;
  CellSize cell;
};

struct PixelArea {
  int width = 0, height = 0;
  bool operator==(const PixelArea&) const = default;
};

// The cell size assumed where the terminal tells none.
inline constexpr CellSize kUsualCell{10, 20};

// The pixels the frame may take in a terminal of `columns` x `rows` cells:
// all but the last line.
constexpr PixelArea FrameArea(CellSize cell, int columns, int rows) {
  return {columns * cell.width_px, (rows > 1 ? rows - 1 : 0) * cell.height_px};
}

// The blocks a `width` x `height` picture is drawn in within `area`: the
// window's whole-number rule (the largest blocks within 3 % of 4:3); where
// none fit, the largest that fit nearest 4:3; at least 1 x 1 (the picture
// is then cut to the area).
BlockFactors TerminalBlocks(int width, int height, PixelArea area);

// A picture in the area: its blocks, and how much of it is drawn (all of it
// unless the area is too small even for 1 x 1, where it is cut).
struct PlacedPicture {
  BlockFactors block;
  int width = 0, height = 0;  // in the picture's own pixels
  bool cut = false;
};
PlacedPicture PlaceInArea(int width, int height, PixelArea area);

// The studio's key for a key the terminal sent, in the window's terms. A
// terminal tells no key's release: Space, held in a window, is here a
// press that the next key lets go.
std::optional<WindowKeyPress> StudioKeyOfTerminal(const KeyCodes& codes);

// The canvas in at most 256 colours for a sixel terminal: its own where it
// has no more, else a palette chosen for it.
struct IndexedCanvas {
  std::vector<uint8_t> pixels;
  IndexedImage image;
};
IndexedCanvas IndexCanvas(const Canvas& canvas);

class TerminalSurface final : public StudioSurface {
 public:
  // Takes the terminal; throws a RunEnd only as the signals do.
  TerminalSurface(int in_fd, int out_fd, const TerminalChoice& choice, const Interrupts& interrupts);
  ~TerminalSurface() override;
  TerminalSurface(const TerminalSurface&) = delete;
  TerminalSurface& operator=(const TerminalSurface&) = delete;

  // The frame's area, within the largest image the terminal shows.
  PixelArea Area() const;

  void ShowScreen(const VideoAdapter& screen, MonitorTint tint) override;
  void ShowPicture(const Canvas& picture) override;
  void ShowWhole(const Canvas& frame) override;
  void SetTitle(const std::string& title) override;
  void SetMessage(const std::string& message, const StudioFonts& fonts, int width) override;
  void SetScaling(WindowScaling) override {}
  void SetFullscreen(bool) override {}
  WindowInput Pump() override;
  int InputFd() const override { return in_fd_; }
  std::string Name() const override { return "terminal"; }
  TerminalHold Hold() override;

 private:
  void Take();
  void GiveBack();
  void Draw(std::string image, const PlacedPicture& placed);
  void DrawStatus();
  void Write(std::string_view bytes);
  void ReadSize();

  int in_fd_, out_fd_;
  TerminalChoice choice_;
  const Interrupts& interrupts_;
  std::optional<termios> saved_;
  CellSize cell_;
  PixelArea largest_image_;  // zero: as large as the frame
  int columns_ = 80, rows_ = 24;
  std::string title_, message_;
  std::string last_image_;  // drawn again after a stop
  PixelArea last_size_;     // of the image drawn last
  bool cut_ = false;        // the image drawn last was larger than the area
  std::string pending_;     // bytes of a key not yet whole
  std::chrono::steady_clock::time_point pending_since_{};
  bool space_held_ = false;
  std::string lost_;  // why the terminal cannot be written to any more
};

}  // namespace retroview
