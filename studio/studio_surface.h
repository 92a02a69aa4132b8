#pragma once
// Where the studio shows its frames and whence its input comes: a window of
// the desktop, or a terminal that draws pictures. The studio decides what is
// shown (studio/studio_view.h); a surface only shows it.
#include <string>

#include "frames/canvas.h"
#include "frames/studio_frames.h"
#include "io/interrupts.h"
#include "io/result.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"
#include "pc/host/window.h"

namespace retroview {

class StudioSurface {
 public:
  virtual ~StudioSurface() = default;

  // Shows the surface with its first title, or says why it cannot be.
  virtual Result<Done> Open(const std::string& title) = 0;
  // The frame's size in pixels where the surface decides it; 0 where the
  // window's own size is told by its input.
  virtual int FrameWidth() const { return 0; }
  virtual int FrameHeight() const { return 0; }

  // The screen at 4:3, the lit colour of the two-colour modes in `tint`.
  virtual void ShowScreen(const VideoAdapter& screen, MonitorTint tint) = 0;
  // A picture of the screen's size shown as a screen is (the original).
  virtual void ShowPicture(const Canvas& picture) = 0;
  // A frame made at the surface's own size, pixel for pixel.
  virtual void ShowWhole(const Canvas& frame) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // A short message over what is shown until the next call; "" takes it away.
  virtual void SetMessage(const std::string& message, const StudioFonts& fonts, int width) = 0;
  virtual void SetScaling(WindowScaling scaling) = 0;
  // The screens through the monitor of their mode, or as their pixels are;
  // a surface without the tube shows the pixels.
  virtual void SetCrt(CrtKind) {}
  virtual bool ShowsCrt() const { return false; }
  virtual void SetFullscreen(bool on) = 0;
  // Whether the studio is to blink the text modes' blinking cells by showing
  // the screen anew in each half of the blink; a terminal that draws
  // pictures is not sent a new one every quarter of a second.
  virtual bool ShowsBlink() const { return false; }
  // The user's input since the last call.
  virtual WindowInput Pump() = 0;
  // A descriptor that becomes readable when there is input, for the wait
  // between frames; -1 where input is only found by pumping.
  virtual int InputFd() const { return -1; }
  // "window" or "terminal", for what is said about it.
  virtual std::string Name() const = 0;
  // What the surface does to the terminal while a signal stops the run.
  virtual TerminalHold Hold() { return {}; }
};

}  // namespace retroview
