// The terminal studio's surface on a pseudo-terminal whose side of the
// conversation is the fuzzed bytes: its answers to the questions (the cell
// size, the window's pixels, the largest sixel image, the protocols), and
// then the keys, all of it however a hostile or broken terminal may send
// it. The first byte picks sixel or kitty, the next four the terminal's
// columns and rows as its driver tells them. Whatever the bytes:
// - the frame's area stays within what a terminal can show;
// - a picture is drawn, the keys read, without a hang or a crash;
// - the terminal is given back: its modes as they were, the attributes
//   reset, the cursor shown, the main screen again.
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "frames/canvas.h"
#include "pc/host/terminal_probe.h"
#include "studio/terminal/terminal_surface.h"

namespace retroview {
namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "terminal replies: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Reads what the studio writes to the terminal as a terminal would, so that
// it never waits for room; keeps the last of it.
class TerminalScreen {
 public:
  explicit TerminalScreen(int master_fd) : fd_(master_fd), reader_([this] { Read(); }) {}
  ~TerminalScreen() { Stop(); }
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Everything written so far read, the last bytes of it.
  const std::string& Stop() {
    if (reader_.joinable()) {
      stopping_ = true;
      reader_.join();
    }
    return tail_;
  }

 private:
  void Read() {
    for (;;) {
      pollfd ready{fd_, POLLIN, 0};
      const int polled = poll(&ready, 1, 5);
      if (polled <= 0) {
        if (stopping_) return;
        continue;
      }
      char buffer[65536];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return;
      tail_.append(buffer, static_cast<size_t>(n));
      if (tail_.size() > 4096) tail_.erase(0, tail_.size() - 256);
    }
  }

  int fd_;
  std::atomic<bool> stopping_{false};
  std::string tail_;
  std::thread reader_;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace
}  // namespace retroview

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace retroview;
  if (size < 5) return 0;
  const TerminalGraphics graphics = (data[0] & 1) != 0 ? TerminalGraphics::kitty : TerminalGraphics::sixel;
  winsize cells{};
  cells.ws_col = static_cast<unsigned short>(data[1] | data[2] << 8);
  cells.ws_row = static_cast<unsigned short>(data[3] | data[4] << 8);
  // The terminal's side, with the device attributes after it so that the
  // sixel question's wait ends as a terminal's answer ends it.
  const std::string replies = std::string(reinterpret_cast<const char*>(data + 5), size - 5) + "\x1b[?62;4c";

  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &cells) != 0) return 0;
  termios before{};
  tcgetattr(slave, &before);
  {
    TerminalScreen screen(master);
    // What the studio asked first, answered as the probe reads it.
    const TerminalAnswers answers = ParseTerminalAnswers(replies);
    const TerminalChoice choice{graphics, CellSizeOf(answers, cells.ws_col, cells.ws_row)};
    for (std::string_view rest = replies; !rest.empty();) {
      const ssize_t n = write(master, rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<size_t>(n));
    }
    // Said once the surface is gone: while it holds the terminal an abort
    // is its own to answer.
    std::string beyond;
    const Interrupts no_signals{};  // held by the surface for its life
    {
      TerminalSurface surface(slave, slave, choice, no_signals);
      const PixelArea area = surface.Area();
      if (area.width < 0 || area.height < 0 || area.width > kLargestTerminalImagePx ||
          area.height > kLargestTerminalImagePx)
        beyond = std::to_string(area.width) + "x" + std::to_string(area.height);
      Canvas picture = MakeCanvas(16, 12, 0x336699);
      for (int x = 0; x < 16; ++x) picture.at(x, x % 12) = 0xFFFFFF;
      surface.ShowPicture(picture);
      surface.SetTitle("title");
      for (int pump = 0; pump < 3; ++pump) static_cast<void>(surface.Pump());
      surface.SetMessage("message", StudioFonts{}, area.width);
    }
    if (!beyond.empty()) Fail("an area beyond what a terminal shows:", beyond);
    const std::string& tail = screen.Stop();
    if (!tail.ends_with("\x1b[0m\x1b[?25h\x1b[?1049l")) Fail("the terminal's screen was not given back");
  }
  termios after{};
  tcgetattr(slave, &after);
  if (!SameModes(before, after)) Fail("the terminal's modes were not given back");
  close(slave);
  close(master);
  return 0;
}
