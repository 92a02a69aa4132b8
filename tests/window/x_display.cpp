/*
 * Drives an X server without a screen for window tests: it starts Xvfb, finds windows, sends them
 * input, reads their titles and states, and captures their pixels. A VirtualDisplay must come up
 * first, since the rest reaches the server through its name. Input and captures go through short
 * runs of xdotool and xwd, while titles, properties, drops and event counts use Xlib connections
 * opened here. Windows are passed around as decimal id strings, as xdotool prints them. The
 * watching classes keep one connection open for their lifetime, because X reports events only to a
 * connection that asked for them beforehand.
 */
#include "window/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/patience.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

// DISPLAY is set in the options of this one run, so the test process keeps its own environment and
// several displays can be used side by side.
RunResult RunOnDisplay(const VirtualDisplay& display, const std::string& tool, const std::vector<std::string>& args) {
  RunOptions options;
  options.env["DISPLAY"] = display.name();
  return RunProgram(Tool(tool), args, options);
}

uint32_t ReadCard32(const std::string& bytes, size_t offset) {  // xwd headers are big-endian
  // The first byte ends up highest: 00 00 01 02 gives 0x102. at() throws on an offset past the
  // end, which ParseXwd rules out with its size check.
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes.at(offset + i));
  return value;
}

// The value of a channel mask's bits, widened to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // A zero mask has no set bit, so the loop below would never find one.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // With the mask shifted down, max is the channel's largest value, provided the mask's bits are
  // contiguous. For mask 0xF800 shift is 11 and max 31, so a channel value of 16 becomes 16 * 255
  // / 31 = 131 and 31 becomes 255.
  const uint32_t max = mask >> shift;
  return ((pixel & mask) >> shift) * 255u / max;
}

}  // namespace

// Looks a program up along PATH as a shell would, and throws where no directory has it. Callers
// that fork do this before the fork, so a missing program is an exception in the test and not a
// silent exit of the child.
std::string Tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    // find gives npos after the last colon, and min turns that into the string's length. For
    // "/a:/b" the pieces are 0 to 2 and 3 to 5, then start is 6, past the size of 5, and the loop
    // ends.
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  throw std::runtime_error(name + " is not installed (scripts/install-deps.sh --tests installs it)");
}

// Returns only once the server has told its display number, so a constructed display can be
// connected to at once. The server picks a free number itself, which lets tests run in parallel
// without agreeing on one.
VirtualDisplay::VirtualDisplay(int width, int height) {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  const std::string xvfb = Tool("Xvfb");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The write end of the pipe is passed by number. It stays open across execl, since pipe sets no
  // close-on-exec flag.
  const std::string fd = std::to_string(ready[1]);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ready[0]);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    // -noreset: by default the server starts afresh whenever its last client
    // leaves, and drops a client that is connecting meanwhile. A test's
    // short-lived tools (xdotool looking for the window) come and go while
    // the viewer connects, which then could not reach the display.
    execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which must not run twice.
    _exit(127);
  }
  // The parent has to drop its copy of the write end: only then does read report the end of the
  // pipe when the server dies early, instead of waiting out the whole patience.
  close(ready[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  // One deadline covers the whole number, so each byte that arrives leaves less time for the next.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (number.empty() || number.back() != '\n') {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fds{ready[0], POLLIN, 0};
    char c = 0;
    // Stops on a timeout, an error or the end of the pipe. The newline check after the loop then
    // tells a complete number from one cut short.
    if (left.count() <= 0 || poll(&fds, 1, static_cast<int>(left.count())) <= 0 || read(ready[0], &c, 1) != 1) break;
    number += c;
  }
  close(ready[0]);
  if (number.empty() || number.back() != '\n') {
    // A constructor that throws gets no destructor call, so the child is ended and reaped here.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  // "99\n" loses its newline and becomes the display name ":99".
  number.pop_back();
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

// Can be called more than once: pid_ becomes -1 after the child is reaped, so the destructor does
// nothing after an explicit Stop. Clearing it also keeps a later kill from hitting another process
// that was given the same pid.
void VirtualDisplay::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Turns an xwd dump into rows of 0xRRGGBB pixels, top row first. It throws std::runtime_error on a
// dump it does not handle, which TryCaptureWindow relies on to report the reason instead of
// failing.
Capture ParseXwd(const std::string& bytes) {
  // The furthest field read below ends at byte 80, so this check covers all the header reads.
  if (bytes.size() < 100) throw std::runtime_error("xwd dump too short");
  const uint32_t header_size = ReadCard32(bytes, 0);
  const uint32_t format = ReadCard32(bytes, 8);  // 2: ZPixmap
  Capture capture;
  capture.width = static_cast<int>(ReadCard32(bytes, 16));
  capture.height = static_cast<int>(ReadCard32(bytes, 20));
  const uint32_t byte_order = ReadCard32(bytes, 28);  // 0: least significant byte first
  const uint32_t bits_per_pixel = ReadCard32(bytes, 44);
  const uint32_t bytes_per_line = ReadCard32(bytes, 48);
  const uint32_t red_mask = ReadCard32(bytes, 56), green_mask = ReadCard32(bytes, 60),
                 blue_mask = ReadCard32(bytes, 64);
  const uint32_t color_entries = ReadCard32(bytes, 76);
  if (format != 2 || bits_per_pixel != 32) throw std::runtime_error("xwd dump is not 32-bit ZPixmap");
  // The pixels follow the header and a color table of 12 bytes an entry. The header's size counts
  // the window name stored at its end, so it varies: 107 bytes and 256 entries put the first pixel
  // at 107 + 3072 = 3179.
  const size_t data = header_size + size_t{color_entries} * 12;
  if (bytes.size() < data + size_t{bytes_per_line} * capture.height) throw std::runtime_error("xwd dump truncated");
  capture.rgb.resize(static_cast<size_t>(capture.width) * capture.height);
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      // Rows are bytes_per_line apart, which can be more than 4 * width where rows are padded.
      const size_t at = data + size_t{bytes_per_line} * y + 4 * static_cast<size_t>(x);
      uint32_t pixel = 0;
      for (size_t i = 0; i < 4; ++i) {
        const uint32_t byte = static_cast<uint8_t>(bytes[at + i]);
        // Bytes 11 22 33 44 make 0x44332211 with the least significant byte first, and 0x11223344
        // otherwise. The channel masks apply to this assembled value, not to the bytes as stored.
        pixel |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
      }
      capture.rgb[static_cast<size_t>(y) * capture.width + x] =
          Channel(pixel, red_mask) << 16 | Channel(pixel, green_mask) << 8 | Channel(pixel, blue_mask);
    }
  }
  return capture;
}

// Writes an 8-bit RGB image without alpha. A path that cannot be opened is passed over quietly, so
// a caller gets no sign that the picture is missing.
void WritePng(const std::string& path, const Capture& capture) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Made before setjmp, because a longjmp out of libpng must not skip the destructor of an object
  // created after it.
  std::vector<uint8_t> row(static_cast<size_t>(capture.width) * 3);
  // libpng reports errors by jumping back here with a nonzero value. Writing is then abandoned and
  // control goes on to the cleanup, which both paths share.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(capture.width), static_cast<png_uint_32>(capture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < capture.height; ++y) {
      for (int x = 0; x < capture.width; ++x) {
        const uint32_t rgb = capture.at(x, y);
        row[3 * static_cast<size_t>(x)] = static_cast<uint8_t>(rgb >> 16);
        row[3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(rgb >> 8);
        row[3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(rgb);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
  }
  png_destroy_write_struct(&png, &info);
}

namespace {

// The first window an `xdotool search` with these conditions lists.
std::optional<std::string> FirstWindowFound(const VirtualDisplay& display, std::vector<std::string> conditions) {
  conditions.insert(conditions.begin(), "search");
  const RunResult found = RunOnDisplay(display, "xdotool", conditions);
  const size_t end = found.out.find('\n');
  // xdotool lists one id a line and exits with a failure when nothing matches. "123\n456\n" gives
  // "123"; output without a complete first line counts as nothing found.
  if (found.exit_status != 0 || end == std::string::npos || end == 0) return std::nullopt;
  return found.out.substr(0, end);
}

}  // namespace

// xdotool takes the name as a regular expression. The "^" ties it to the start of the title, and
// special characters in title_prefix keep their meaning as a pattern.
std::optional<std::string> FindWindow(const VirtualDisplay& display, const std::string& title_prefix) {
  return FirstWindowFound(display, {"--onlyvisible", "--name", "^" + title_prefix});
}

// --all makes a window meet both the pid and the name; xdotool's default is to accept either. This
// tells apart windows of the same title from different processes.
std::optional<std::string> FindWindowOf(const VirtualDisplay& display, pid_t pid, const std::string& title_prefix) {
  return FirstWindowFound(display,
                          {"--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^" + title_prefix});
}

namespace {

// Declared ahead for WindowTitle and defined further down. Both unnamed namespaces are the same
// one within this source, so this is the same function.
std::string NetNameOf(Display* x, ::Window window);

}  // namespace

// From a connection of the test's own, not a tool started for each look: on
// a loaded machine each start took long, and one that failed read as an
// empty title.
std::string WindowTitle(const VirtualDisplay& display, const std::string& window) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) return "(the display " + display.name() + " cannot be opened)";
  // A window gone meanwhile is said, not the end of the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const ::Window id = std::stoul(window);
  XWindowAttributes attributes{};
  std::string title;
  // Fails for a window that no longer exists. The handler set above swallows the X error, which
  // would by default end the test process.
  if (XGetWindowAttributes(x, id, &attributes) == 0) {
    title = "(no window " + window + ")";
  } else if (title = NetNameOf(x, id); title.empty()) {
    // The name of the core protocol, in whatever encoding it was set.
    XTextProperty name{};
    if (XGetWMName(x, id, &name) != 0 && name.value != nullptr) {
      char** list = nullptr;
      int count = 0;
      // A positive result is the number of characters that could not be converted, so a partly
      // converted title is still used; only negative values are errors.
      if (Xutf8TextPropertyToTextList(x, &name, &list, &count) >= Success && count > 0) title = list[0];
      // The list and the property's value are separate allocations, each needing its own release,
      // also when the conversion failed.
      if (list != nullptr) XFreeStringList(list);
      XFree(name.value);
    }
  }
  XCloseDisplay(x);
  return title;
}

Capture CaptureWindow(const VirtualDisplay& display, const std::string& window) {
  const RunResult dump = RunOnDisplay(display, "xwd", {"-silent", "-id", window});
  if (dump.exit_status != 0) throw std::runtime_error("xwd failed: " + dump.err);
  return ParseXwd(dump.out);
}

// For polling a window that may not be ready to capture. Errors from running xwd, a missing xwd
// and a malformed dump all end up in why, which is left untouched on success.
std::optional<Capture> TryCaptureWindow(const VirtualDisplay& display, const std::string& window, std::string& why) {
  try {
    return CaptureWindow(display, window);
  } catch (const std::runtime_error& error) {
    why = error.what();
    return std::nullopt;
  }
}

// With --window, xdotool sends the key event straight to that window, whichever one has the focus.
// Such events carry X's mark for synthetic ones; TypeWithFocus gives keys without it.
void PressKey(const VirtualDisplay& display, const std::string& window, const std::string& key) {
  RunOnDisplay(display, "xdotool", {"key", "--window", window, key});
}

// Sends the whole sequence from a single xdotool process with no pause between keys, so they
// arrive in order and much closer together than repeated PressKey calls.
void PressKeys(const VirtualDisplay& display, const std::string& window, const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"key", "--delay", "0", "--window", window};
  args.insert(args.end(), keys.begin(), keys.end());
  RunOnDisplay(display, "xdotool", args);
}

void TypeWithFocus(const VirtualDisplay& display, const std::string& window, const std::vector<std::string>& keys) {
  // Waits for the focus to arrive, since the keys below go to whichever window has it.
  RunOnDisplay(display, "xdotool", {"windowfocus", "--sync", window});
  // Without --window xdotool types through XTEST into the focused window.
  std::vector<std::string> args = {"key", "--delay", "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  RunOnDisplay(display, "xdotool", args);
}

// Sends the press alone. The key counts as held until ReleaseKey is called with the same key.
void HoldKey(const VirtualDisplay& display, const std::string& window, const std::string& key) {
  RunOnDisplay(display, "xdotool", {"keydown", "--window", window, key});
}

void ReleaseKey(const VirtualDisplay& display, const std::string& window, const std::string& key) {
  RunOnDisplay(display, "xdotool", {"keyup", "--window", window, key});
}

void ClickAt(const VirtualDisplay& display, const std::string& window, int x, int y, int button) {
  // No --sync: it waits for a move that never comes where the pointer is
  // already; the server takes the move and the click in order anyway.
  RunOnDisplay(
      display, "xdotool",
      {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

void MovePointer(const VirtualDisplay& display, const std::string& window, int x, int y) {
  RunOnDisplay(display, "xdotool", {"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
}

// Drags with button 1 and a stop halfway, so the window sees motion while the button is down and
// not just a jump to the end. From (10, 20) to (110, 60) the stop is at (60, 40). A single xdotool
// run keeps press, moves and release in order.
void DragWithPointer(const VirtualDisplay& display, const std::string& window, int x0, int y0, int x1, int y1) {
  const std::string half_x = std::to_string((x0 + x1) / 2), half_y = std::to_string((y0 + y1) / 2);
  RunOnDisplay(display, "xdotool",
               {"mousemove", "--window", window, std::to_string(x0), std::to_string(y0), "mousedown", "1", "mousemove",
                "--window", window, half_x, half_y, "mousemove", "--window", window, std::to_string(x1),
                std::to_string(y1), "mouseup", "1"});
}

void MoveWindow(const VirtualDisplay& display, const std::string& window, int x, int y) {
  RunOnDisplay(display, "xdotool", {"windowmove", "--sync", window, std::to_string(x), std::to_string(y)});
}

// Does not wait as MoveWindow does: the call can return before the window has its new size, or
// when a window manager has given it another one. Tests have to wait for the size they expect.
void ResizeWindow(const VirtualDisplay& display, const std::string& window, int width, int height) {
  RunOnDisplay(display, "xdotool", {"windowsize", window, std::to_string(width), std::to_string(height)});
}

// Puts another window exactly over this one and takes it away again, so the server has the window
// underneath drawn anew.
void CoverForAMoment(const VirtualDisplay& display, const std::string& window) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display.name());
  XWindowAttributes under{};
  XGetWindowAttributes(x, std::stoul(window), &under);
  Window child = 0;
  int root_x = 0, root_y = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame.
  // The cover is a child of the root, so it needs the window's corner in root coordinates.
  XTranslateCoordinates(x, std::stoul(window), DefaultRootWindow(x), 0, 0, &root_x, &root_y, &child);
  XSetWindowAttributes attributes{};
  // Keeps a window manager from taking the cover over and then moving or framing it.
  attributes.override_redirect = True;
  attributes.background_pixel = 0xFF0000;
  const Window cover = XCreateWindow(x, DefaultRootWindow(x), root_x, root_y, static_cast<unsigned>(under.width),
                                     static_cast<unsigned>(under.height), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(x, cover);
  // Has the server carry out the mapping before the wait starts, so the 200 ms are spent covered.
  XSync(x, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  XDestroyWindow(x, cover);
  XSync(x, False);
  XCloseDisplay(x);
}

// Asks the window to close as a window manager's close button does, leaving the program to decide
// what happens. The message goes to the window directly, so this works without a window manager.
void RequestClose(const VirtualDisplay& display, const std::string& window) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display.name());
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(x);  // flushes
}

namespace {

// The atoms of a window's property of type ATOM, by name; empty when it has
// none.
std::vector<std::string> AtomNames(Display* x, ::Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> names;
  // Reads at most 64 atoms. A property of another type yields a count of 0, and so an empty list.
  if (XGetWindowProperty(x, window, XInternAtom(x, property, False), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 32) {
    // Xlib hands out 32-bit property items as an array of long, 8 bytes each on 64-bit systems, so
    // they are read as Atom and not as uint32_t.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(x, atoms[i]);
      names.emplace_back(name != nullptr ? name : "");
      XFree(name);
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

// Asks for any type and looks only at the type returned: None means the property does not exist,
// while an empty property still counts as present.
bool HasProperty(Display* x, ::Window window, const char* property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool has = XGetWindowProperty(x, window, XInternAtom(x, property, False), 0, 1, False, AnyPropertyType, &type,
                                      &format, &count, &after, &data) == Success &&
                   type != None;
  if (data != nullptr) XFree(data);
  return has;
}

}  // namespace

namespace {

// A window manager manages windows once it has said so on the root window;
// throws where it ends or the patience is used up first.
void AwaitManager(const VirtualDisplay& display, pid_t pid, const std::string& name) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display.name());
  const bool up = WaitUntil([&] {
    // waitpid returns 0 while the child runs and its pid once it has ended, which cuts the wait
    // short for a manager that failed to start.
    return HasProperty(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK") || waitpid(pid, nullptr, WNOHANG) == pid;
  });
  // The wait also succeeds when the child ended, so the property is asked for once more to tell
  // the two cases apart.
  const bool managing = up && HasProperty(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK");
  XCloseDisplay(x);
  if (!managing) throw std::runtime_error(name + " did not come up");
}

}  // namespace

WindowManager::WindowManager(const VirtualDisplay& display) {
  const std::string evilwm = Tool("evilwm");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    // Set after the fork, so only the window manager sees the changed DISPLAY.
    setenv("DISPLAY", display.name().c_str(), 1);
    // A font Xvfb has without any font package (its default one may be missing).
    execl(evilwm.c_str(), evilwm.c_str(), "-fn", "6x13", static_cast<char*>(nullptr));
    _exit(127);
  }
  AwaitManager(display, pid_, "evilwm");
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

namespace {

// The refusing window manager's loop, in its own process: it owns the
// root's substructure, so every map and configure of a top-level window
// comes to it as a request.
[[noreturn]] void RefuseAndKeepSize(const std::string& display_name, int width, int height) {
  Display* x = XOpenDisplay(display_name.c_str());
  if (x == nullptr) _exit(1);
  // A window gone before its request is answered is no reason to stop.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const ::Window root = DefaultRootWindow(x);
  // The server grants the redirect to one client at a time, so this cannot share a display with
  // another window manager.
  XSelectInput(x, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(x, False);
  // Said on the root window, as window managers do, once it manages.
  ::Window check = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom supporting = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  // The convention wants the property on the root and on the window it names, both pointing to
  // that window, so a leftover root property can be told from a live manager. AwaitManager looks
  // at the root's.
  for (const ::Window on : {root, check})
    XChangeProperty(x, on, supporting, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  XFlush(x);
  for (;;) {
    XEvent event;
    XNextEvent(x, &event);
    if (event.type == MapRequest) {
      // Sized before it is mapped, so the window first appears at the fixed size.
      XResizeWindow(x, event.xmaprequest.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
      XMapWindow(x, event.xmaprequest.window);
    } else if (event.type == ConfigureRequest) {
      const XConfigureRequestEvent& asked = event.xconfigurerequest;
      XWindowChanges changes{};
      changes.x = asked.x;
      changes.y = asked.y;
      changes.width = width;
      changes.height = height;
      // Position is granted if asked for, and the size is always replaced. A request for x and
      // width becomes x, width and height with this manager's numbers; stacking and border changes
      // are dropped.
      XConfigureWindow(x, asked.window, static_cast<unsigned>(asked.value_mask & (CWX | CWY)) | CWWidth | CWHeight,
                       &changes);
    }
    XFlush(x);
  }
}

}  // namespace

RefusingWindowManager::RefusingWindowManager(const VirtualDisplay& display, int width, int height) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child runs the loop in the forked copy, without an exec, and never returns from it, so
  // only the parent goes on to AwaitManager. The loop opens a connection of its own, as an Xlib
  // connection cannot be shared across a fork.
  if (pid_ == 0) RefuseAndKeepSize(display.name(), width, height);
  AwaitManager(display, pid_, "the refusing window manager");
}

RefusingWindowManager::~RefusingWindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// Gives the states by atom name, such as "_NET_WM_STATE_FULLSCREEN", and an empty list for a
// window that has none set.
std::vector<std::string> WindowStates(const VirtualDisplay& display, const std::string& window) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display.name());
  std::vector<std::string> states = AtomNames(x, std::stoul(window), "_NET_WM_STATE");
  XCloseDisplay(x);
  return states;
}

namespace {

std::string NetNameOf(Display* x, ::Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  // The length is in units of 4 bytes, so up to 4096 bytes of the title are read. A property of a
  // type other than UTF8_STRING gives an empty name, which WindowTitle takes as the cue to try the
  // older property.
  if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(x, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 8)
    name.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return name;
}

}  // namespace

// Reads only _NET_WM_NAME, without WindowTitle's fallback, so a test can tell whether the program
// set that property itself.
std::string WindowNetName(const VirtualDisplay& display, const std::string& window) {
  Display* x = XOpenDisplay(display.name().c_str());
  if (x == nullptr) throw std::runtime_error("cannot open " + display.name());
  std::string name = NetNameOf(x, std::stoul(window));
  XCloseDisplay(x);
  return name;
}

// Counts title changes from construction on. The sync makes sure the server has taken the event
// selection before the constructor returns, so a change made right afterwards is not missed.
TitleWatch::TitleWatch(const VirtualDisplay& display, const std::string& window)
    : x_(XOpenDisplay(display.name().c_str())), window_(std::stoul(window)) {
  if (x_ == nullptr) throw std::runtime_error("cannot open " + display.name());
  name_atom_ = XInternAtom(x_, "_NET_WM_NAME", False);
  XSelectInput(x_, window_, PropertyChangeMask);
  XSync(x_, False);
}

TitleWatch::~TitleWatch() { XCloseDisplay(x_); }

// Takes what has arrived without waiting. For each title change it keeps the event's serial, the
// number of this connection's last request the server had processed by then, which Next needs to
// sort changes around its own read.
void TitleWatch::TakeEvents() {
  while (XPending(x_) > 0) {
    XEvent event;
    XNextEvent(x_, &event);
    if (event.type == PropertyNotify && event.xproperty.atom == name_atom_ && event.xproperty.window == window_)
      changes_.push_back(event.xproperty.serial);
  }
}

std::string TitleWatch::Title() { return NetNameOf(x_, window_); }

// Waits for at least one title change, then returns the title together with how many changes led
// up to it. Gives nullopt when patience_ms runs out first.
std::optional<TitleWatch::Change> TitleWatch::Next(int patience_ms) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
  // The queue is emptied before each poll, because Xlib may already hold events in memory, for
  // which the socket would never become readable again.
  for (TakeEvents(); changes_.empty(); TakeEvents()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd connection{ConnectionNumber(x_), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(left.count()));
  }
  // The name is read by a request of its own: every change made before the
  // server took it is told before its answer, and told as made after the
  // request before it (an event's serial); those made after it are the next
  // change's.
  const unsigned long reading = NextRequest(x_);
  Change change;
  change.title = Title();
  TakeEvents();
  const auto later =
      std::partition(changes_.begin(), changes_.end(), [&](unsigned long serial) { return serial < reading; });
  // With reading at 40, queued serials 38, 39 and 40 give a count of 2 and leave one for the next
  // call. The count is at least 1: the loop above ended with a change queued, and its serial is
  // below that of any request still to be made.
  change.count = static_cast<int>(later - changes_.begin());
  changes_.erase(changes_.begin(), later);
  return change;
}

namespace {

Atom AtomNamed(Display* x, const char* name) { return XInternAtom(x, name, False); }

// A file's URI: every byte but the unreserved ones and "/" as %XX.
std::string FileUri(const std::string& path) {
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += c;
    } else {
      // Room for the percent sign, two hex digits and the terminating zero.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      uri += escaped;
    }
  }
  return uri;
}

}  // namespace

// Plays the source side of an XDND drag. The constructor announces the file and hovers over the
// target; Step must then be called until it returns true, as the rest depends on the target's
// answers.
FileDrop::FileDrop(const VirtualDisplay& display, const std::string& window, const std::string& path)
    : x_(XOpenDisplay(display.name().c_str())), target_(std::stoul(window)), uri_list_(FileUri(path) + "\r\n") {
  if (x_ == nullptr) throw std::runtime_error("cannot open " + display.name());
  const ::Window root = DefaultRootWindow(x_);
  source_ = XCreateSimpleWindow(x_, root, 0, 0, 1, 1, 0, 0, 0);
  // The selection is owned before the target hears of the drag, as it may ask for the data from
  // then on. source_ is never mapped; it owns the selection and receives the replies.
  XSetSelectionOwner(x_, AtomNamed(x_, "XdndSelection"), source_, CurrentTime);
  // Enters with the one type offered, then moves over the window's middle.
  Send(AtomNamed(x_, "XdndEnter"), 5L << 24, static_cast<long>(AtomNamed(x_, "text/uri-list")), 0, 0);
  XWindowAttributes attributes{};
  XGetWindowAttributes(x_, target_, &attributes);
  int root_x = 0, root_y = 0;
  ::Window child = 0;
  // XDND gives positions in root coordinates, packed as x in the upper 16 bits and y in the lower.
  // The middle of an 800x600 window at (10, 20) is (410, 320), sent as 410 << 16 | 320.
  XTranslateCoordinates(x_, target_, root, attributes.width / 2, attributes.height / 2, &root_x, &root_y, &child);
  Send(AtomNamed(x_, "XdndPosition"), 0, static_cast<long>(root_x) << 16 | root_y, CurrentTime,
       static_cast<long>(AtomNamed(x_, "XdndActionCopy")));
}

FileDrop::~FileDrop() {
  XDestroyWindow(x_, source_);
  XCloseDisplay(x_);
}

// Each message carries source_ in its first field, which tells the target where to send its status
// and finish messages; callers supply the other four.
void FileDrop::Send(unsigned long type, long second, long third, long fourth, long fifth) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target_;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(source_);
  event.xclient.data.l[1] = second;
  event.xclient.data.l[2] = third;
  event.xclient.data.l[3] = fourth;
  event.xclient.data.l[4] = fifth;
  XSendEvent(x_, target_, False, NoEventMask, &event);
  XFlush(x_);
}

// Handles the events that have arrived and returns without waiting, so a test can call it in a
// polling loop. The stage goes from entered to dropped to finished, and true means the target has
// said it is done.
bool FileDrop::Step() {
  while (XPending(x_) > 0) {
    XEvent event;
    XNextEvent(x_, &event);
    // Bit 0 of the second field says the target would take the drop. The stage check keeps a
    // further status message from causing a second drop; a refusal leaves the stage as it is.
    if (event.type == ClientMessage && event.xclient.message_type == AtomNamed(x_, "XdndStatus") &&
        stage_ == Stage::entered && (event.xclient.data.l[1] & 1) != 0) {
      // Accepted where it is: let go.
      Send(AtomNamed(x_, "XdndDrop"), 0, CurrentTime, 0, 0);
      stage_ = Stage::dropped;
    } else if (event.type == SelectionRequest) {
      // The window asks for the data: the URI list, into its property.
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XChangeProperty(x_, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uri_list_.data()), static_cast<int>(uri_list_.size()));
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.property = request.property;
      reply.xselection.time = request.time;
      // Sent after the property is written, because the requestor reads the property as soon as
      // this notice arrives.
      XSendEvent(x_, request.requestor, False, NoEventMask, &reply);
      XFlush(x_);
    } else if (event.type == ClientMessage && event.xclient.message_type == AtomNamed(x_, "XdndFinished")) {
      stage_ = Stage::finished;
    }
  }
  return stage_ == Stage::finished;
}

// Counts top-level windows from here on, for any client of the display. Only direct children of
// the root are reported, so a window manager's frames count as well.
WindowWatch::WindowWatch(const VirtualDisplay& display) : x_(XOpenDisplay(display.name().c_str())) {
  if (x_ == nullptr) throw std::runtime_error("cannot open " + display.name());
  XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
  XSync(x_, False);
}

WindowWatch::~WindowWatch() { XCloseDisplay(x_); }

void WindowWatch::TakeEvents() {
  // A full round trip: events the server produced before answering are in the queue afterwards, so
  // the counts cover all that happened up to this call.
  XSync(x_, False);
  while (XPending(x_) > 0) {
    XEvent event;
    XNextEvent(x_, &event);
    if (event.type == CreateNotify) ++created_;
    if (event.type == MapNotify) ++mapped_;
  }
}

int WindowWatch::Created() {
  TakeEvents();
  return created_;
}

int WindowWatch::Mapped() {
  TakeEvents();
  return mapped_;
}

}  // namespace retroview::testing
