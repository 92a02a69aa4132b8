/*
 * Passes the studio's drawing, settings and input calls on to the functions of pc/host/window.h.
 * The only state is the window's handle, taken over at construction; the calls dereference it
 * unchecked, so it must hold a window.
 */
#pragma once
// The studio in a window of the desktop.
#include <string>

#include "pc/host/window.h"
#include "studio/studio_surface.h"

namespace retroview {

class WindowSurface final : public StudioSurface {
 public:
  explicit WindowSurface(WindowHandle window) : window_(std::move(window)) {}

  // Shows the window, or why the desktop refuses.
  Result<Done> Open(const std::string& title) override {
    std::string why_not;
    // On failure ShowWindow leaves its reason in why_not, which becomes the Failure's text.
    if (!ShowWindow(*window_, title, why_not)) return Failure{why_not};
    return Done{};
  }

  void ShowScreen(const VideoAdapter& screen, MonitorTint tint) override { PresentWindow(*window_, screen, tint); }
  void ShowPicture(const Canvas& picture) override {
    PresentCanvas(*window_, picture.rgb.data(), picture.width, picture.height);
  }
  // Differs from ShowPicture only in the placement, which is left at PresentCanvas's default
  // there.
  void ShowWhole(const Canvas& frame) override {
    PresentCanvas(*window_, frame.rgb.data(), frame.width, frame.height, CanvasPlacement::whole_window);
  }
  void SetTitle(const std::string& title) override { SetWindowTitle(*window_, title); }
  void SetMessage(const std::string& message, const StudioFonts& fonts, int width) override {
    // An empty message takes the overlay away: no pixels, size 0 x 0, and nothing is rendered.
    if (message.empty()) return SetWindowOverlay(*window_, nullptr, 0, 0);
    const Canvas overlay = MessageOverlay(message, fonts, width);
    // The canvas dies when this method returns, so SetWindowOverlay must not keep the pointer.
    SetWindowOverlay(*window_, overlay.rgb.data(), overlay.width, overlay.height);
  }
  void SetScaling(WindowScaling scaling) override { SetWindowScaling(*window_, scaling); }
  void SetCrt(CrtKind crt) override { SetWindowCrt(*window_, crt); }
  // True whatever SetCrt was last given: it tells an ability, not the current setting.
  bool ShowsCrt() const override { return true; }
  void SetFullscreen(bool on) override { SetWindowFullscreen(*window_, on); }
  bool ShowsBlink() const override { return true; }
  WindowInput Pump() override { return PumpWindow(*window_); }
  std::string Name() const override { return "window"; }

 private:
  WindowHandle window_;
};

}  // namespace retroview
