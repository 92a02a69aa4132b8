/*
 * Xlib client that reports when a top-level window is mapped and what pixels a band of its rows
 * shows. WatchDisplay opens the connection, selects the root's substructure events and paints the
 * root; the functions after it share that connection through the DisplayWatch it returns. For a
 * timed wait, ForgetEvents empties the queue first, so that AwaitMappedWindow answers with a
 * window mapped afterwards, and LookAtWindow then takes that window's id. Decode turns the
 * server's pixel format into 0xRRGGBB, while PixelOf goes the opposite way for the root's colour.
 */
#include "window/window_watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace retroview::bench {

struct DisplayWatch {
  Display* display = nullptr;
  ::Window root = 0;
};

// WatchDisplay makes the handle before it connects, so this also runs with a null display when the
// connection fails and the exception unwinds.
void DisplayWatchCloser::operator()(DisplayWatch* watch) const {
  if (watch->display != nullptr) XCloseDisplay(watch->display);
  delete watch;
}

namespace {

// One channel of the visual: where its bits are and how many.
struct ChannelMask {
  unsigned long mask = 0;
  int shift = 0;
  unsigned long max = 1;
};

// For a 5-6-5 visual's red mask 0xF800 the shift comes to 11 and max to 31. An empty mask has to
// return early, since the loop below would never find a set bit; its max of 1 keeps Channel from
// dividing by zero.
ChannelMask MaskOf(unsigned long mask) {
  ChannelMask channel{mask, 0, 1};
  if (mask == 0) return channel;
  while (((mask >> channel.shift) & 1u) == 0) ++channel.shift;
  channel.max = mask >> channel.shift;
  return channel;
}

// A channel of a pixel widened to 8 bits.
uint32_t Channel(unsigned long pixel, const ChannelMask& channel) {
  // Multiplying before dividing makes a full channel exactly 255: with 5 bits, 31 gives 31 * 255 /
  // 31 = 255, and 16 gives 4080 / 31 = 131, rounded down.
  return static_cast<uint32_t>(((pixel & channel.mask) >> channel.shift) * 255u / channel.max);
}

// The pixel value of an 0xRRGGBB colour on a TrueColor visual.
unsigned long PixelOf(uint32_t rgb, const Visual* visual) {
  // Scales 0..255 down to the channel's own range, then moves it to its bits. On 5-6-5, 0xFF00FF
  // becomes 0xF81F, which Channel widens back to 0xFF00FF, so the desktop's colour survives the
  // round trip there.
  auto place = [](uint32_t value, const ChannelMask& channel) {
    return (static_cast<unsigned long>(value) * channel.max / 255u) << channel.shift;
  };
  return place(rgb >> 16 & 0xFF, MaskOf(visual->red_mask)) | place(rgb >> 8 & 0xFF, MaskOf(visual->green_mask)) |
         place(rgb & 0xFF, MaskOf(visual->blue_mask));
}

// The image's pixels into `look`, whose band it is.
void Decode(XImage* image, WindowLook& look) {
  look.rgb.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
  // Xvfb at depth 24 gives 32-bit pixels in this machine's byte order; read
  // those straight, anything else through Xlib.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  // The usual case, 8 bits a channel as 0x00RRGGBB, needs no decoding.
  const bool plain = direct && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  // Worked out once per image, as the masks hold for all its pixels.
  const ChannelMask red = MaskOf(image->red_mask), green = MaskOf(image->green_mask), blue = MaskOf(image->blue_mask);
  for (int y = 0; y < image->height; ++y) {
    // Rows are bytes_per_line apart, which may be more than the pixels fill because of padding.
    const auto* row = reinterpret_cast<const uint8_t*>(image->data) + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel = 0;
      if (plain) {
        const uint8_t* p = row + 4 * x;
        // The fourth byte is left out: it lies outside the three masks and would spoil comparisons
        // with 0xRRGGBB values.
        look.rgb[static_cast<size_t>(y) * static_cast<size_t>(look.width) + x] =
            uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
        continue;
      }
      if (direct) {
        const uint8_t* p = row + 4 * x;
        pixel = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
      } else {
        pixel = XGetPixel(image, x, y);
      }
      look.rgb[static_cast<size_t>(y) * static_cast<size_t>(look.width) + x] =
          Channel(pixel, red) << 16 | Channel(pixel, green) << 8 | Channel(pixel, blue);
    }
  }
}

}  // namespace

DisplayWatchHandle WatchDisplay() {
  DisplayWatchHandle watch(new DisplayWatch);
  watch->display = XOpenDisplay(nullptr);
  if (watch->display == nullptr) throw std::runtime_error("cannot open the display $DISPLAY names");
  watch->root = DefaultRootWindow(watch->display);
  // Asks for the mapping of the root's direct children, which is what AwaitMappedWindow waits for;
  // without it no MapNotify would arrive for other clients' windows.
  XSelectInput(watch->display, watch->root, SubstructureNotifyMask);
  XSetWindowBackground(watch->display, watch->root,
                       PixelOf(kDesktopRgb, DefaultVisual(watch->display, DefaultScreen(watch->display))));
  // Setting the background changes no pixels by itself; clearing the root paints it.
  XClearWindow(watch->display, watch->root);
  // Xlib buffers requests, so this waits until the server has handled them: on return the
  // selection is in force and the root is painted.
  XSync(watch->display, False);
  return watch;
}

// The round trip brings in events the server had already sent, so the loop drops those too and not
// just the ones queued locally.
void ForgetEvents(DisplayWatch& watch) {
  XSync(watch.display, False);
  XEvent event;
  while (XPending(watch.display) > 0) XNextEvent(watch.display, &event);
}

std::optional<unsigned long> AwaitMappedWindow(DisplayWatch& watch, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // The queue is emptied before polling, because Xlib may already have read events off the
    // socket and poll would not wake for those. XPending also flushes requests still buffered.
    while (XPending(watch.display) > 0) {
      XEvent event;
      XNextEvent(watch.display, &event);
      // Takes only windows mapped directly under the root, and passes over override-redirect ones,
      // the kind used for menus and tooltips.
      if (event.type == MapNotify && event.xmap.event == watch.root && !event.xmap.override_redirect)
        return event.xmap.window;
    }
    using std::chrono::milliseconds;
    // Rounded down to whole milliseconds, so less than one left counts as the deadline reached.
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{ConnectionNumber(watch.display), POLLIN, 0};
    // The result can be ignored: after data, a timeout or an interruption the loop looks at the
    // queue again and recomputes the time left.
    poll(&ready, 1, static_cast<int>(left.count()));
  }
}

std::optional<WindowLook> LookAtWindow(DisplayWatch& watch, unsigned long window, int top, int rows) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(watch.display, window, &attributes) == 0 || attributes.map_state != IsViewable)
    return std::nullopt;
  // A window gone between the two requests makes XGetImage fail; that is
  // an answer, not an error to stop at.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  WindowLook look;
  look.width = attributes.width;
  look.height = attributes.height;
  look.top = std::clamp(top, 0, look.height);
  // In a window 480 high, top 470 with 20 rows gives 10, and a negative count from top 100 gives
  // the remaining 380.
  look.rows = rows < 0 ? look.height - look.top : std::min(rows, look.height - look.top);
  if (look.width <= 0 || look.rows <= 0) return look;
  XImage* image = XGetImage(watch.display, window, 0, look.top, static_cast<unsigned>(look.width),
                            static_cast<unsigned>(look.rows), AllPlanes, ZPixmap);
  XSetErrorHandler(previous);
  if (image == nullptr) return std::nullopt;
  Decode(image, look);
  XDestroyImage(image);
  return look;
}

// Sends a press and then a release built by hand, with no modifier state, so a keysym that needs
// Shift arrives as its plain key.
void SendKey(DisplayWatch& watch, unsigned long window, const char* key) {
  XEvent event{};
  event.xkey.display = watch.display;
  event.xkey.window = window;
  event.xkey.root = watch.root;
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(watch.display, XStringToKeysym(key));
  for (const int type : {KeyPress, KeyRelease}) {
    // The type shares the union with the key fields and leaves them as they are, so one event
    // serves for both halves.
    event.type = type;
    XSendEvent(watch.display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
  // Sends the buffered events off without waiting for the server to handle them.
  XFlush(watch.display);
}

}  // namespace retroview::bench
