#include "pc/hardware/console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/hardware/utf8.h"
#include "pc/host/terminal_keys.h"
#include "pc/machine.h"

namespace retroview {
namespace {

constexpr int kEndOfInput = -1;
constexpr int kWindowAnswered = -2;
constexpr int kEscapeWaitMs = 50;  // a lone ESC is one that nothing follows within this

// Refills the input buffer; false at the end of input.
bool FillInput(Pc& pc) {
  Console& console = pc.console;
  console.input_pos = 0;
  console.input_len = 0;
  for (;;) {
    const ssize_t n = read(console.in_fd, console.input.data(), console.input.size());
    if (n > 0) {
      console.input_len = static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitForInput(pc, console.in_fd, false);
      continue;
    }
    console.input_ended = true;  // end of input, or an error that ends it
    return false;
  }
}

// The next input byte, kEndOfInput, or (only when `window_answers` and the
// monitor window is open) kWindowAnswered for Enter or close in the window.
int FetchByte(Pc& pc, bool window_answers) {
  Console& console = pc.console;
  for (;;) {
    if (console.input_pos == console.input_len) {
      const bool window_open = WindowAnswersWaits(pc);
      if (console.input_ended) {
        // While the picture is shown, the end of console input does not end
        // the wait: only the window can.
        if (!(window_answers && window_open)) return kEndOfInput;
        WaitForInput(pc, -1, true);
        return kWindowAnswered;
      }
      if (!WaitForInput(pc, console.in_fd, window_answers && window_open)) return kWindowAnswered;
      if (!FillInput(pc)) continue;
    }
    const uint8_t byte = console.input[console.input_pos++];
    if (console.skip_lf) {
      console.skip_lf = false;
      if (byte == '\n') continue;
    }
    return byte;
  }
}

// A byte that arrives within `wait_ms`, or kEndOfInput.
int FetchByteWithin(Pc& pc, int wait_ms) {
  Console& console = pc.console;
  if (console.input_pos == console.input_len) {
    if (console.input_ended) return kEndOfInput;
    pollfd fd{console.in_fd, POLLIN, 0};
    if (poll(&fd, 1, wait_ms) <= 0) return kEndOfInput;
  }
  return FetchByte(pc, false);
}

// The terminal's state for one key, made from the state it had before: no
// line editing, no echo. ISIG stays, so Ctrl+C still ends the run.
termios KeyMode(const termios& before) {
  termios raw = before;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The terminal in key mode for the time of one key read. TCSANOW keeps keys
// typed ahead.
struct RawKeyMode {
  Console& console;
  explicit RawKeyMode(Console& c) : console(c) {
    termios before{};
    if (tcgetattr(console.in_fd, &before) != 0) return;
    console.saved_terminal = before;
    const termios raw = KeyMode(before);
    tcsetattr(console.in_fd, TCSANOW, &raw);
  }
  ~RawKeyMode() { RestoreTerminal(console); }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;
};

// Takes the decoded key; a byte read past its end (at most the last one,
// since the bytes come one at a time) goes back to the input.
KeyCodes TakeKey(Console& console, const std::string& bytes, const DecodedKey& key) {
  console.input_pos -= bytes.size() - std::min(key.length, bytes.size());
  return key.codes;
}

// One key press from the terminal. The rest of an escape sequence must
// follow within kEscapeWaitMs, byte by byte; what came by then is the key.
KeyCodes ReadTerminalKey(Pc& pc) {
  const int first = FetchByte(pc, false);
  if (first < 0) return {kEndOfInputKey, {}};
  std::string bytes(1, static_cast<char>(first));
  for (;;) {
    if (const auto key = DecodeTerminalKey(bytes, true)) return TakeKey(pc.console, bytes, *key);
    const int next = FetchByteWithin(pc, kEscapeWaitMs);
    if (next < 0) return TakeKey(pc.console, bytes, *DecodeTerminalKey(bytes, false));
    bytes.push_back(static_cast<char>(next));
  }
}

}  // namespace

Console MakeConsole(int in_fd, int out_fd) {
  Console console;
  console.in_fd = in_fd;
  console.out_fd = out_fd;
  console.in_is_terminal = isatty(in_fd) != 0;
  console.out_is_terminal = isatty(out_fd) != 0;
  return console;
}

void ConsoleWrite(Console& console, std::string_view text) { console.pending_output.append(text); }

// Whole lines are shown at once, so progress lines appear while the work
// they announce is going on.
void ConsoleWriteLine(Console& console, std::string_view text) {
  console.pending_output.append(text);
  console.pending_output.push_back('\n');
  ConsoleFlush(console);
}

void ConsoleFlush(Console& console) {
  size_t done = 0;
  const std::string& out = console.pending_output;
  while (done < out.size()) {
    const ssize_t n = write(console.out_fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nobody is listening; the dialogue goes on regardless
    done += static_cast<size_t>(n);
  }
  console.pending_output.clear();
}

void ConsoleClearScreen(Console& console) {
  if (console.out_is_terminal) ConsoleWrite(console, "\x1b[H\x1b[2J");
}

void RestoreTerminal(Console& console) {
  if (!console.saved_terminal) return;
  tcsetattr(console.in_fd, TCSANOW, &*console.saved_terminal);
  console.saved_terminal.reset();
}

void GiveTerminalBackForStop(Console& console) {
  if (!console.saved_terminal) return;
  tcsetattr(console.in_fd, TCSANOW, &*console.saved_terminal);
}

void TakeTerminalBackAfterStop(Console& console) {
  if (!console.saved_terminal) return;
  const termios raw = KeyMode(*console.saved_terminal);
  tcsetattr(console.in_fd, TCSANOW, &raw);
}

std::string_view Utf8Prefix(std::string_view text, size_t max_chars) {
  Utf8Walk walk;
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (walk.StartsCharacter(static_cast<uint8_t>(text[i]))) {
      if (chars == max_chars) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

std::string ConsoleReadLine(Pc& pc) {
  Console& console = pc.console;
  ConsoleFlush(console);
  std::string line;
  Utf8Walk walk;
  size_t chars = 0;
  bool keeping = true;
  for (;;) {
    const int byte = FetchByte(pc, true);
    if (byte == kEndOfInput || byte == kWindowAnswered || byte == '\n') return line;
    if (byte == '\r') {
      console.skip_lf = true;
      return line;
    }
    const auto b = static_cast<uint8_t>(byte);
    if (walk.StartsCharacter(b)) {
      keeping = chars < kMaxLineChars;
      if (keeping) ++chars;
    }
    if (keeping) line.push_back(static_cast<char>(b));
  }
}

uint8_t ConsoleReadKey(Pc& pc) {
  Console& console = pc.console;
  if (console.pending_key) {
    const uint8_t key = *console.pending_key;
    console.pending_key.reset();
    return key;
  }
  if (!console.in_is_terminal) {
    // From a pipe one byte is one key.
    ConsoleFlush(console);
    PrepareMonitor(pc);
    const int byte = FetchByte(pc, false);
    return byte < 0 ? kEndOfInputKey : static_cast<uint8_t>(byte);
  }
  // The terminal is switched before the prompt shows, so a key typed the
  // moment it appears is not echoed.
  RawKeyMode raw(console);
  ConsoleFlush(console);
  // The window is got ready while the user reads the prompt: a key pressed
  // meanwhile waits in the terminal, unechoed.
  PrepareMonitor(pc);
  const KeyCodes key = ReadTerminalKey(pc);
  console.pending_key = key.second;
  return key.first;
}

size_t ConsoleReadBytes(Pc& pc, uint8_t* data, size_t size) {
  Console& console = pc.console;
  size_t got = 0;
  if (size > 0 && console.skip_lf) {
    const int byte = FetchByte(pc, false);  // takes the LF of a CR LF line end
    if (byte < 0) return 0;
    data[got++] = static_cast<uint8_t>(byte);
  }
  while (got < size) {
    if (console.input_pos == console.input_len) {
      if (console.input_ended) break;
      WaitForInput(pc, console.in_fd, false);
      if (!FillInput(pc)) break;
    }
    const size_t n = std::min(size - got, console.input_len - console.input_pos);
    std::memcpy(data + got, console.input.data() + console.input_pos, n);
    console.input_pos += n;
    got += n;
  }
  return got;
}

}  // namespace retroview
