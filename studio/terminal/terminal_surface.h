#pragma once
// The studio in a terminal that draws pictures (sixel or the kitty graphics
// protocol), for a user with no display server, over ssh say; in a terminal
// that draws none, the text modes' screens as the terminal's own text. The terminal
// is held for the studio's whole run: keys unbuffered and unechoed, the
// cursor hidden, the alternate screen, so that the user's own screen comes
// back as it was, on every way out. The frame is drawn at the top-left cell
// by the window's integer rule in the terminal's pixels; the last line holds
// the title, or a message for a while. What the run says on standard error
// while it holds the terminal is kept and written once the user's screen is
// back, so that nothing is printed over the picture.
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "capture/indexed_image.h"
#include "format/placement.h"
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

// The largest image sent to a terminal, across and down, whatever the
// terminal says of its size: the image is built in memory before it is
// sent, and no terminal's window is larger than the largest screens.
inline constexpr int kLargestTerminalImagePx = 4096;

// The pixels the frame may take in a terminal of `columns` x `rows` cells:
// all but the last line, within kLargestTerminalImagePx.
constexpr PixelArea FrameArea(CellSize cell, int columns, int rows) {
  const auto side = [](int64_t cells, int cell_px) {
    return static_cast<int>(std::clamp<int64_t>(cells * std::max(cell_px, 0), 0, kLargestTerminalImagePx));
  };
  return {side(std::max(columns, 0), cell.width_px), side(rows > 1 ? rows - 1 : 0, cell.height_px)};
}

// A picture as the terminal is sent it, placed in `area` by the integer
// rule: its pixels (the picture itself in blocks; its columns brought to the
// exact 4:3 width; or all of it area-averaged down) and the blocks the
// terminal is to draw each of them in. Empty where the area is.
struct SentPicture {
  Canvas pixels;
  BlockFactors block;
  Placement placement;
};
SentPicture PlaceForTerminal(const Canvas& picture, PixelArea area);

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

  // The terminal is held already: the title is all there is to show.
  Result<Done> Open(const std::string& title) override {
    SetTitle(title);
    return Done{};
  }
  int FrameWidth() const override { return Area().width; }
  int FrameHeight() const override { return Area().height; }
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
  void Draw(std::string image, PixelArea size);
  // In a terminal that draws no pictures: a text screen as text, anything
  // else as a word on what it shows instead.
  void DrawText(const std::string& text);
  void SayNoPictures();
  void Send(const Canvas& pixels, BlockFactors block);
  void SendImage();
  void SayShortOfMemory();
  void DrawStatus();
  // False where the bytes were not all written: the terminal is lost, or
  // (`keys_cut_short`) keys came while an image was being sent.
  bool Write(std::string_view bytes, bool keys_cut_short = false);
  void ReadKeys();
  void ReadSize();

  int in_fd_, out_fd_;
  TerminalChoice choice_;
  const Interrupts& interrupts_;
  std::optional<termios> saved_;
  int held_stderr_ = -1;  // the run's own standard error while its lines are kept
  CellSize cell_;
  PixelArea largest_image_;  // zero: as large as the frame
  int columns_ = 80, rows_ = 24;
  std::string title_, message_;
  int status_rows_ = 1;           // the lines the title or the message took when drawn last
  std::string last_image_;        // drawn again after a stop
  PixelArea last_size_;           // of the image drawn last
  bool image_cut_short_ = false;  // keys came while it was sent: sent again once they are answered
  std::string pending_;           // bytes of a key not yet whole
  std::chrono::steady_clock::time_point pending_since_{};
  bool space_held_ = false;
  std::string lost_;  // why the terminal cannot be written to any more
};

}  // namespace retroview
