#pragma once
/* The table of functions between the viewer and its window module.
 *
 * The window needs SDL and the window system's client libraries, some fifty
 * shared libraries that a run without a window (headless, batch, rgbconv)
 * should never load. So the window lives in a module of its own
 * (retroview-window.so), opened with dlopen only when a window is wanted.
 * What crosses between the two is plain C: the module may be built apart
 * from the program, and no C++ type's layout has to agree across the line.
 *
 * Text the module gives back (a reason why a window cannot be had) is
 * written into the caller's buffer, cut to fit and always terminated. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever the table or an event changes shape. */
#define RETROVIEW_WINDOW_ABI_VERSION 8u

/* The symbol the module exports; it returns the module's table. */
#define RETROVIEW_WINDOW_ENTRY "retroview_window_api"

typedef struct RetroviewWindow RetroviewWindow;

enum RetroviewWindowEventKind {
  RETROVIEW_EVENT_KEY_DOWN = 1,        /* `key` was pressed (repeats of a held key are not) */
  RETROVIEW_EVENT_CLOSE_REQUESTED = 2, /* the window's close button, or the desktop asked */
  /* The connection to the display server is gone: the window is no more,
   * and only `close` may still be called on it (it then touches nothing of
   * the window system). Every later pump reports this again. */
  RETROVIEW_EVENT_DISPLAY_LOST = 3,
  RETROVIEW_EVENT_KEY_UP = 4,  /* `key` was let go */
  RETROVIEW_EVENT_CLICK = 5,   /* the left button, at `x`, `y` */
  RETROVIEW_EVENT_DROP = 6,    /* a file dropped onto the window, named by `text` */
  RETROVIEW_EVENT_RESIZED = 7, /* the window's drawing area is now `x` by `y` pixels */
  /* The pointer moved, or the left button went down or up: the pointer is at
   * `x`, `y` in the drawing area's pixels (-1, -1 once it has left the
   * window), and `key` is 1 while the left button is held, else 0. */
  RETROVIEW_EVENT_POINTER = 8,
  /* The fullscreen asked for was not granted (no window manager grants it,
   * or this one keeps the window at a size of its own): the window is in
   * its frame again, and a RESIZED with its real size comes with this. */
  RETROVIEW_EVENT_FULLSCREEN_REFUSED = 9,
  /* The mouse wheel turned `y` notches: up (away from the user) positive,
   * down negative, whatever way the desktop scrolls. */
  RETROVIEW_EVENT_WHEEL = 10
};

/* The keys, as plain keys: the window gives them no meaning. A printable
 * ASCII character stands for itself (letters in lower case, digits by the
 * key's place on the main row or the keypad, '?' however the layout types
 * it); the others are these. */
enum RetroviewWindowKey {
  RETROVIEW_KEY_ENTER = 0x100, /* Enter or the keypad's Enter */
  RETROVIEW_KEY_ESCAPE = 0x101,
  RETROVIEW_KEY_TAB = 0x102,
  RETROVIEW_KEY_LEFT = 0x103,
  RETROVIEW_KEY_RIGHT = 0x104,
  RETROVIEW_KEY_UP = 0x105,
  RETROVIEW_KEY_DOWN = 0x106,
  RETROVIEW_KEY_PAGE_UP = 0x107,
  RETROVIEW_KEY_PAGE_DOWN = 0x108,
  RETROVIEW_KEY_HOME = 0x109,
  RETROVIEW_KEY_END = 0x10A,
  RETROVIEW_KEY_BACKSPACE = 0x10B,
  RETROVIEW_KEY_DELETE = 0x10C,
  RETROVIEW_KEY_F1 = 0x120 /* ... to RETROVIEW_KEY_F1 + 11 for F12 */
};

/* The modifiers held with a key, as bits of `mods`. */
enum RetroviewWindowModifier {
  RETROVIEW_MOD_SHIFT = 1,
  RETROVIEW_MOD_CTRL = 2,
  RETROVIEW_MOD_ALT = 4,
  RETROVIEW_MOD_GUI = 8
};

/* Where a frame of the viewer's own making goes. */
enum RetroviewWindowPlacement {
  RETROVIEW_PLACE_AS_SCREEN = 0, /* at 4:3, enlarged as a screen is */
  RETROVIEW_PLACE_WHOLE = 1      /* over the whole drawing area, pixel for pixel when made at its size */
};

/* How the screen is enlarged to the window (window_scaling.h). */
enum RetroviewWindowScaling {
  RETROVIEW_SCALING_SHARP = 0,  /* the 4:3 picture as large as fits, crisp pixels */
  RETROVIEW_SCALING_INTEGER = 1 /* every pixel a block of whole window pixels */
};

typedef struct RetroviewWindowEvent {
  int32_t kind; /* enum RetroviewWindowEventKind */
  int32_t key;  /* enum RetroviewWindowKey or a character, for key events */
  int32_t mods; /* enum RetroviewWindowModifier bits, for key events */
  /* For a click: where in the 4:3 picture, in ten-thousandths of its width
   * and height from its top-left corner (outside the picture: beyond 0..9999). */
  int32_t x, y;
  const char* text; /* for a drop: the file's path, valid until the next pump */
} RetroviewWindowEvent;

typedef struct RetroviewWindowApi {
  uint32_t abi_version; /* RETROVIEW_WINDOW_ABI_VERSION of the module's build */

  /* Connects to the display server and makes a window, not yet shown, with
   * what draws in it. `video_drivers`: SDL's names of the display servers to
   * try, comma-separated ("" leaves the choice to SDL_VIDEODRIVER);
   * `server_name`: the server as the user knows it, for the reason given
   * when it cannot be reached; `screen_width` x `screen_height`: the screen
   * to be shown first, for the window's first size (0 x 0 where not known).
   * NULL and a reason on failure. */
  RetroviewWindow* (*prepare)(const char* video_drivers, const char* server_name, int32_t screen_width,
                              int32_t screen_height, char* why_not, size_t why_not_size);

  /* Titles the window and puts it on the desktop. 0 when the display server
   * has gone away since `prepare`. */
  int32_t (*show)(RetroviewWindow* window, const char* title);

  /* Shows a screen of colour numbers as one whole frame: `colors` gives the
   * 0xRRGGBB each of the 256 numbers is shown as. */
  void (*present_screen)(RetroviewWindow* window, const uint8_t* color_numbers, int32_t width, int32_t height,
                         const uint32_t* colors);

  /* Shows a frame of the viewer's own making: `rgb` holds 0xRRGGBB for each
   * of width x height pixels, row by row, placed as `placement` says. */
  void (*present_rgb)(RetroviewWindow* window, const uint32_t* rgb, int32_t width, int32_t height, int32_t placement);

  /* Lays `argb` (0xAARRGGBB, width x height, row by row) over whatever the
   * window shows, pixel for pixel, centred near its bottom edge, until the
   * next call; a width or height of 0 takes it away. */
  void (*set_overlay)(RetroviewWindow* window, const uint32_t* argb, int32_t width, int32_t height);

  /* Titles the window anew. */
  void (*set_title)(RetroviewWindow* window, const char* title);

  /* How the window enlarges the frame from now on (redrawn at once); sharp
   * until set. */
  void (*set_scaling)(RetroviewWindow* window, int32_t scaling);

  /* Puts the window in fullscreen (nonzero) or back in its frame. */
  void (*set_fullscreen)(RetroviewWindow* window, int32_t fullscreen);

  /* Handles the window system's events (expose, resize and the like are
   * dealt with inside, from the last frame) and reports the user's. The
   * events stay valid until the next call on this window. */
  int32_t (*pump)(RetroviewWindow* window, const RetroviewWindowEvent** events);

  /* Takes the window off the desktop and lets go of the display server. */
  void (*close)(RetroviewWindow* window);
} RetroviewWindowApi;

typedef const RetroviewWindowApi* (*RetroviewWindowEntry)(void);

#ifdef __cplusplus
}
#endif
