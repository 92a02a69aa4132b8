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
#define RETROVIEW_WINDOW_ABI_VERSION 4u

/* The symbol the module exports; it returns the module's table. */
#define RETROVIEW_WINDOW_ENTRY "retroview_window_api"

typedef struct RetroviewWindow RetroviewWindow;

enum RetroviewWindowEventKind {
  RETROVIEW_EVENT_KEY_DOWN = 1,        /* `key` was pressed (repeats of a held key are not reported) */
  RETROVIEW_EVENT_KEY_UP = 2,          /* `key` was let go */
  RETROVIEW_EVENT_CLICK = 3,           /* a mouse button went down: `button`, `x`, `y`, `on_picture` */
  RETROVIEW_EVENT_DROP = 4,            /* a file was dropped onto the window: `path` */
  RETROVIEW_EVENT_CLOSE_REQUESTED = 5, /* the window's close button, or the desktop asked */
  /* The connection to the display server is gone: the window is no more,
   * and only `close` may still be called on it (it then touches nothing of
   * the window system). Every later pump reports this again. */
  RETROVIEW_EVENT_DISPLAY_LOST = 6
};

/* The keys the window reports. F11 and Alt+Enter toggle fullscreen in the
 * module itself and are not reported (so Alt+Enter is never Enter). Letters
 * count only without Ctrl, Alt or the logo key. */
enum RetroviewWindowKey {
  RETROVIEW_KEY_ENTER = 1,  /* Enter or the keypad's Enter */
  RETROVIEW_KEY_ESCAPE = 2, /* Esc or q */
  RETROVIEW_KEY_I = 3,
  RETROVIEW_KEY_M = 4,
  RETROVIEW_KEY_S = 5,
  RETROVIEW_KEY_HELP = 6, /* F1, or ? (Shift+/ on US keyboards, Shift+ß on German ones) */
  RETROVIEW_KEY_TAB = 7,
  RETROVIEW_KEY_SPACE = 8,
  RETROVIEW_KEY_LEFT = 9,
  RETROVIEW_KEY_RIGHT = 10,
  RETROVIEW_KEY_PAGE_UP = 11,
  RETROVIEW_KEY_PAGE_DOWN = 12,
  RETROVIEW_KEY_DIGIT_1 = 21 /* 1 to 7, on the main keys or the keypad: RETROVIEW_KEY_DIGIT_1 + n - 1 */
};

/* How a frame is enlarged to the window (window_scaling.h). */
enum RetroviewWindowScaling {
  RETROVIEW_SCALING_SHARP = 0,  /* the 4:3 picture as large as fits, crisp pixels */
  RETROVIEW_SCALING_INTEGER = 1 /* every pixel a block of whole window pixels */
};

typedef struct RetroviewWindowEvent {
  int32_t kind;       /* enum RetroviewWindowEventKind */
  int32_t key;        /* enum RetroviewWindowKey, for key events */
  int32_t button;     /* clicks: 1 left, 2 middle, 3 right, more for other buttons */
  int32_t x, y;       /* clicks: where, in the pixels of the frame shown (the screen or the canvas) */
  int32_t on_picture; /* clicks: 1 on the picture, 0 on the black around it (x, y then lie outside it) */
  const char* path;   /* drops: the file's path, in UTF-8 */
} RetroviewWindowEvent;

typedef struct RetroviewWindowApi {
  uint32_t abi_version; /* RETROVIEW_WINDOW_ABI_VERSION of the module's build */

  /* Connects to the display server and makes a window, not yet shown, with
   * what draws in it. `video_drivers`: SDL's names of the display servers to
   * try, comma-separated ("" leaves the choice to SDL_VIDEODRIVER);
   * `server_name`: the server as the user knows it, for the reason given
   * when it cannot be reached. NULL and a reason on failure. */
  RetroviewWindow* (*prepare)(const char* video_drivers, const char* server_name, char* why_not,
                              size_t why_not_size);

  /* Titles the window (as set_title) and puts it on the desktop. 0 when the
   * display server has gone away since `prepare`. */
  int32_t (*show)(RetroviewWindow* window, const char* title);

  /* Names the window, shown or not, at any time; UTF-8. */
  void (*set_title)(RetroviewWindow* window, const char* title);

  /* Shows a screen of colour numbers as one whole frame: `colors` gives the
   * 0xRRGGBB each of the 256 numbers is shown as. */
  void (*present_screen)(RetroviewWindow* window, const uint8_t* color_numbers, int32_t width, int32_t height,
                         const uint32_t* colors);

  /* Shows a picture of the program's own making (0xRRGGBB a pixel, row by
   * row, any size) as one whole frame, 4:3 as a screen is shown. */
  void (*present_canvas)(RetroviewWindow* window, const uint32_t* rgb, int32_t width, int32_t height);

  /* How the window enlarges the frame from now on (redrawn at once); sharp
   * until set. */
  void (*set_scaling)(RetroviewWindow* window, int32_t scaling);

  /* Handles the window system's events (expose, resize and the like are
   * dealt with inside, from the last frame) and reports the user's, in the
   * order they came. The events, and the paths they name, stay valid until
   * the next call on this window. */
  int32_t (*pump)(RetroviewWindow* window, const RetroviewWindowEvent** events);

  /* Takes the window off the desktop and lets go of the display server. */
  void (*close)(RetroviewWindow* window);
} RetroviewWindowApi;

typedef const RetroviewWindowApi* (*RetroviewWindowEntry)(void);

#ifdef __cplusplus
}
#endif
