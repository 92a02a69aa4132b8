#include "pc/console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/machine.h"

namespace retroview {
namespace {

constexpr int kEndOfInput = -1;
constexpr int kWindowAnswered = -2;
constexpr uint8_t kEscape = 27;
constexpr int kEscapeWaitMs = 50;  // a lone ESC is one that nothing follows within this
constexpr uint8_t kUnknownExtendedKey = 0;

bool IsUtf8Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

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
      const bool window_open = pc.monitor.window != nullptr;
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

// The terminal in the state for one key: no line editing, no echo. ISIG
// stays, so Ctrl+C still ends the run; TCSANOW keeps keys typed ahead.
struct RawKeyMode {
  Console& console;
  explicit RawKeyMode(Console& c) : console(c) {
    termios saved{};
    if (tcgetattr(console.in_fd, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    console.saved_terminal = saved;
    tcsetattr(console.in_fd, TCSANOW, &raw);
  }
  ~RawKeyMode() { RestoreTerminal(console); }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;
};

// Scan codes of the letters, as Alt+letter reports them.
uint8_t AltLetterScanCode(uint8_t letter) {
  static constexpr char kRows[] = "QWERTYUIOP\0ASDFGHJKL\0ZXCVBNM";
  static constexpr uint8_t kRowStart[] = {16, 30, 44};
  const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  int row = 0, column = 0;
  for (char c : kRows) {
    if (c == '\0') {
      ++row;
      column = 0;
      continue;
    }
    if (c == upper) return static_cast<uint8_t>(kRowStart[row] + column);
    ++column;
  }
  return kUnknownExtendedKey;
}

uint8_t FunctionKeyScanCode(int number) {  // F1..F12
  if (number >= 1 && number <= 10) return static_cast<uint8_t>(58 + number);
  if (number == 11 || number == 12) return static_cast<uint8_t>(122 + number);
  return kUnknownExtendedKey;
}

uint8_t CursorScanCode(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return 72;  // up
    case 'B': return 80;  // down
    case 'C': return 77;  // right
    case 'D': return 75;  // left
    case 'H': return 71;  // home
    case 'F': return 79;  // end
    case 'P': return FunctionKeyScanCode(1);
    case 'Q': return FunctionKeyScanCode(2);
    case 'R': return FunctionKeyScanCode(3);
    case 'S': return FunctionKeyScanCode(4);
    default: return kUnknownExtendedKey;
  }
}

// VT220 "ESC [ n ~" keys.
uint8_t TildeKeyScanCode(int n) {
  switch (n) {
    case 1: case 7: return 71;  // home
    case 2: return 82;          // insert
    case 3: return 83;          // delete
    case 4: case 8: return 79;  // end
    case 5: return 73;          // page up
    case 6: return 81;          // page down
    case 11: case 12: case 13: case 14: case 15: return FunctionKeyScanCode(n - 10);
    case 17: case 18: case 19: case 20: case 21: return FunctionKeyScanCode(n - 11);
    case 23: case 24: return FunctionKeyScanCode(n - 12);
    default: return kUnknownExtendedKey;
  }
}

// Reads the rest of an escape sequence (the ESC is taken) and gives the scan
// code of its key. Unknown sequences are read whole.
uint8_t ReadEscapeSequence(Pc& pc, int next) {
  if (next == '[') {
    int byte = FetchByteWithin(pc, kEscapeWaitMs);
    if (byte == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
      byte = FetchByteWithin(pc, kEscapeWaitMs);
      return byte >= 'A' && byte <= 'E' ? FunctionKeyScanCode(byte - 'A' + 1) : kUnknownExtendedKey;
    }
    int first_parameter = 0;
    bool in_first_parameter = true;
    while (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
      if (byte >= '0' && byte <= '9' && in_first_parameter)
        first_parameter = std::min(first_parameter * 10 + (byte - '0'), 1000);
      else
        in_first_parameter = false;
      byte = FetchByteWithin(pc, kEscapeWaitMs);
    }
    if (byte < 0x40 || byte > 0x7E) return kUnknownExtendedKey;  // cut short
    if (byte == '~') return TildeKeyScanCode(first_parameter);
    return CursorScanCode(static_cast<uint8_t>(byte));
  }
  if (next == 'O') {  // SS3: F1..F4 and the cursor keys in application mode
    const int byte = FetchByteWithin(pc, kEscapeWaitMs);
    return byte < 0 ? kUnknownExtendedKey : CursorScanCode(static_cast<uint8_t>(byte));
  }
  // ESC and a key: Alt with that key.
  return AltLetterScanCode(static_cast<uint8_t>(next));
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

std::string_view Utf8Prefix(std::string_view text, size_t max_chars) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsUtf8Continuation(static_cast<uint8_t>(text[i]))) {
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
    if (!IsUtf8Continuation(b)) {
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
  ConsoleFlush(console);
  if (!console.in_is_terminal) {
    // From a pipe one byte is one key.
    const int byte = FetchByte(pc, false);
    return byte < 0 ? kEndOfInputKey : static_cast<uint8_t>(byte);
  }
  RawKeyMode raw(console);
  const int byte = FetchByte(pc, false);
  if (byte < 0) return kEndOfInputKey;
  if (byte != kEscape) return static_cast<uint8_t>(byte);
  const int next = FetchByteWithin(pc, kEscapeWaitMs);
  if (next < 0) return kEscape;
  console.pending_key = ReadEscapeSequence(pc, next);
  return 0;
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
