#pragma once
// What the emulated PC needs of the computer it runs on, and no more: the
// console's bytes in and out, a wait for input with a deadline, the frame
// looked after between waits, a notice line for the user. The hardware
// reaches the operating system through this alone. pc/host/ implements it for
// the process's terminal, window and signals (OsHost), and in memory for the
// tests and the command line (MemoryHost).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace retroview {

class HostPort {
 public:
  virtual ~HostPort() = default;

  // The console. Whether its input and output are terminals decides echo,
  // screen clearing and how keys are read.
  virtual bool ConsoleInIsTerminal() const = 0;
  virtual bool ConsoleOutIsTerminal() const = 0;
  // Written whole where someone takes them; dropped where nobody does.
  virtual void WriteConsole(std::string_view bytes) = 0;
  // Console input that has come, up to `size` bytes; 0 at its end (or at an
  // error that ends it); kNothingYet when more may still come.
  static constexpr ptrdiff_t kNothingYet = -1;
  virtual ptrdiff_t ReadConsole(uint8_t* data, size_t size) = 0;
  // A key read takes single keys, unechoed, while `on`; the console is as
  // the user had it otherwise.
  virtual void SetKeyMode(bool on) = 0;
  // A key read begins: the host may get its window ready while it waits.
  virtual void KeyReadBegins() = 0;

  // What a wait ends on. The console's input (or a host file that keeps its
  // reads waiting, a FIFO), the window's answer (Enter or closing it, while
  // one is open), and a deadline (-1: none). Meanwhile frames are shown and
  // the window's events taken; a termination signal ends the run: it is
  // thrown as its RunEnd, also when it came together with the input. A wait
  // on the window alone ends when the window is lost (window_gone): nothing
  // could answer it any more.
  struct Awaited {
    bool console_input = false;
    int file_fd = -1;
    bool window_answer = false;
    int deadline_ms = -1;
  };
  enum class Woken { input, window_answered, deadline, window_gone };
  virtual Woken Await(const Awaited& awaited) = 0;
  // Whether a window is open that can answer a wait.
  virtual bool WindowCanAnswer() const = 0;

  // Called on every file read and every row drawn: a frame when one is due,
  // the window's events, the signals. Cheap when nothing is due.
  virtual void ServiceFrame() = 0;
  // The adapter's mode is about to change from a graphics mode (the
  // screenshot is taken, the window closed), or has changed to one (the
  // window shown).
  virtual void LeavingGraphics() = 0;
  virtual void EnteredGraphics() = 0;

  // One line for the user, never the system's dialogue.
  virtual void Notice(std::string_view line) = 0;
};

}  // namespace retroview
