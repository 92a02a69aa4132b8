#include "pc/hardware/console.h"

#include <algorithm>
#include <cstring>

#include "format/utf8.h"
#include "pc/hardware/terminal_keys.h"

namespace retroview {
namespace {

constexpr int kEndOfInput = -1;
constexpr int kWindowAnswered = -2;
constexpr int kEscapeWaitMs = 50;  // a lone ESC is one that nothing follows within this

using Awaited = HostPort::Awaited;
using Woken = HostPort::Woken;

// Refills the input buffer; false at the end of input. Not the picture
// stream's reader (picture/input_stream.h): a wait here goes through the host,
// which also keeps the window going and lets it answer, and the buffer is
// shared by line, key and picture reads of the same input.
bool FillInput(Console& console) {
  console.input_pos = 0;
  console.input_len = 0;
  for (;;) {
    const ptrdiff_t n = console.host->ReadConsole(console.input.data(), console.input.size());
    if (n > 0) {
      console.input_len = static_cast<size_t>(n);
      return true;
    }
    if (n == HostPort::kNothingYet) {
      console.host->Await({.console_input = true});
      continue;
    }
    console.input_ended = true;  // end of input, or an error that ends it
    return false;
  }
}

// The next input byte, kEndOfInput, or (only when `window_answers` and the
// monitor window is open) kWindowAnswered for Enter or close in the window.
int FetchByte(Console& console, bool window_answers) {
  HostPort& host = *console.host;
  for (;;) {
    if (console.input_pos == console.input_len) {
      const bool window_open = host.WindowCanAnswer();
      if (console.input_ended) {
        // While the picture is shown, the end of console input does not end
        // the wait: only the window can. A window lost meanwhile leaves the
        // console's end as the answer.
        if (!(window_answers && window_open)) return kEndOfInput;
        if (host.Await({.window_answer = true}) != Woken::window_answered) return kEndOfInput;
        return kWindowAnswered;
      }
      if (host.Await({.console_input = true, .window_answer = window_answers && window_open}) == Woken::window_answered)
        return kWindowAnswered;
      if (!FillInput(console)) continue;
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
int FetchByteWithin(Console& console, int wait_ms) {
  if (console.input_pos == console.input_len) {
    if (console.input_ended) return kEndOfInput;
    if (console.host->Await({.console_input = true, .deadline_ms = wait_ms}) != Woken::input) return kEndOfInput;
  }
  return FetchByte(console, false);
}

// The console in key mode for the time of one key read.
struct KeyModeWhileReading {
  HostPort& host;
  explicit KeyModeWhileReading(HostPort& h) : host(h) { host.SetKeyMode(true); }
  ~KeyModeWhileReading() { host.SetKeyMode(false); }
  KeyModeWhileReading(const KeyModeWhileReading&) = delete;
  KeyModeWhileReading& operator=(const KeyModeWhileReading&) = delete;
};

// Takes the decoded key; a byte read past its end (at most the last one,
// since the bytes come one at a time) goes back to the input.
KeyCodes TakeKey(Console& console, const std::string& bytes, const DecodedKey& key) {
  console.input_pos -= bytes.size() - std::min(key.length, bytes.size());
  return key.codes;
}

// One key press from the terminal. The rest of an escape sequence must
// follow within kEscapeWaitMs, byte by byte; what came by then is the key.
KeyCodes ReadTerminalKey(Console& console) {
  const int first = FetchByte(console, false);
  if (first < 0) return {kEndOfInputKey, {}};
  std::string bytes(1, static_cast<char>(first));
  for (;;) {
    if (const auto key = DecodeTerminalKey(bytes, true)) return TakeKey(console, bytes, *key);
    const int next = FetchByteWithin(console, kEscapeWaitMs);
    if (next < 0) return TakeKey(console, bytes, *DecodeTerminalKey(bytes, false));
    bytes.push_back(static_cast<char>(next));
  }
}

}  // namespace

Console MakeConsole(HostPort& host) {
  Console console;
  console.host = &host;
  console.in_is_terminal = host.ConsoleInIsTerminal();
  console.out_is_terminal = host.ConsoleOutIsTerminal();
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
  if (console.pending_output.empty()) return;
  console.host->WriteConsole(console.pending_output);
  console.pending_output.clear();
}

void ConsoleClearScreen(Console& console) {
  if (console.out_is_terminal) ConsoleWrite(console, "\x1b[H\x1b[2J");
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

std::string ConsoleReadLine(Console& console) {
  ConsoleFlush(console);
  std::string line;
  Utf8Walk walk;
  size_t chars = 0;
  bool keeping = true;
  for (;;) {
    const int byte = FetchByte(console, true);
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

uint8_t ConsoleReadKey(Console& console) {
  if (console.pending_key) {
    const uint8_t key = *console.pending_key;
    console.pending_key.reset();
    return key;
  }
  if (!console.in_is_terminal) {
    // From a pipe one byte is one key.
    ConsoleFlush(console);
    console.host->KeyReadBegins();
    const int byte = FetchByte(console, false);
    return byte < 0 ? kEndOfInputKey : static_cast<uint8_t>(byte);
  }
  // The terminal is switched before the prompt shows, so a key typed the
  // moment it appears is not echoed.
  KeyModeWhileReading key_mode(*console.host);
  ConsoleFlush(console);
  // The window is got ready while the user reads the prompt: a key pressed
  // meanwhile waits in the terminal, unechoed.
  console.host->KeyReadBegins();
  const KeyCodes key = ReadTerminalKey(console);
  console.pending_key = key.second;
  return key.first;
}

size_t ConsoleReadBytes(Console& console, uint8_t* data, size_t size) {
  size_t got = 0;
  if (size > 0 && console.skip_lf) {
    const int byte = FetchByte(console, false);  // takes the LF of a CR LF line end
    if (byte < 0) return 0;
    data[got++] = static_cast<uint8_t>(byte);
  }
  while (got < size) {
    if (console.input_pos == console.input_len) {
      if (console.input_ended) break;
      console.host->Await({.console_input = true});
      if (!FillInput(console)) break;
    }
    const size_t n = std::min(size - got, console.input_len - console.input_pos);
    std::memcpy(data + got, console.input.data() + console.input_pos, n);
    console.input_pos += n;
    got += n;
  }
  return got;
}

}  // namespace retroview
