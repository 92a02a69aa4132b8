#pragma once
// The text console: the host's console bytes in and out, UTF-8, lines ended
// by LF. Output is buffered and made visible before every read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/hardware/host_port.h"

namespace retroview {

struct Console {
  HostPort* host = nullptr;
  bool in_is_terminal = false;
  bool out_is_terminal = false;
  std::string pending_output;
  // Input buffer, shared by line reads, key reads and the image read from
  // standard input (the empty file name), so nothing read ahead is lost.
  std::array<uint8_t, 4096> input{};
  size_t input_pos = 0;
  size_t input_len = 0;
  bool input_ended = false;
  bool skip_lf = false;                // the last line ended with CR: an LF right after it belongs to it
  std::optional<uint8_t> pending_key;  // second code of an extended key
};

Console MakeConsole(HostPort& host);

void ConsoleWrite(Console& console, std::string_view text);
void ConsoleWriteLine(Console& console, std::string_view text = {});
void ConsoleFlush(Console& console);
// ESC [ H ESC [ 2 J on a terminal; nothing when output is not a terminal, so
// piped transcripts hold exactly the system's texts.
void ConsoleClearScreen(Console& console);

// Longest line kept, in characters; the rest of a longer line is dropped.
inline constexpr size_t kMaxLineChars = 126;

// Reads one line: up to LF, CR LF or a lone CR, or the end of input. Keeps at
// most kMaxLineChars UTF-8 characters. While the monitor window is open, Enter
// in the window (or closing it) also ends the line, and the end of console
// input does not.
std::string ConsoleReadLine(Console& console);

// Reads one key without echo. Extended keys give 0 first and their scan code
// on the next call. At a terminal one key press is read whole, its escape
// sequence turned into the PC's codes (terminal_keys.h); from a pipe one
// byte is one key. At the end of input gives kEndOfInputKey. While it waits
// the host may get its window ready.
uint8_t ConsoleReadKey(Console& console);
inline constexpr uint8_t kEndOfInputKey = 26;  // Ctrl+Z, the DOS end-of-file mark

// Reads up to `size` bytes of raw input (the image on standard input); fewer
// only at the end of input.
size_t ConsoleReadBytes(Console& console, uint8_t* data, size_t size);

// The first `max_chars` UTF-8 characters of a text, never cutting one in two.
std::string_view Utf8Prefix(std::string_view text, size_t max_chars);

}  // namespace retroview
