/*
 * Asks a terminal about its graphics abilities by writing escape sequences to it and parsing what
 * comes back. AskTerminal switches the terminal's input mode, sends the queries, and gathers bytes
 * until the device attributes arrive, the time or size limit is reached, or input fails; then it
 * restores the mode. The parser keeps no state between calls and is run over the whole buffer
 * after each read, so an answer split between reads is recognised once its end arrives.
 * ChosenGraphics and CellSizeOf then turn the parsed answers into a protocol and a cell size.
 */
#include "pc/host/terminal_probe.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace retroview {
namespace {

// The numbers of a control sequence's parameters, "62;4;6" as {62, 4, 6}.
std::vector<int> Parameters(std::string_view text) {
  // Starts with one zero, so empty text gives {0} and an empty parameter counts as 0. Other
  // characters, such as the leading '?', are skipped. Digits stop being added once a number
  // reaches 100000, which keeps it at 999999 or less and clear of int overflow.
  std::vector<int> numbers{0};
  for (const char c : text) {
    if (c == ';')
      numbers.push_back(0);
    else if (c >= '0' && c <= '9' && numbers.back() < 100000)
      numbers.back() = numbers.back() * 10 + (c - '0');
  }
  return numbers;
}

// The most of a terminal's answers read: the answers asked for take a few
// dozen bytes, and a terminal that sends without end must not fill the
// memory or hold the run until the patience is used up.
constexpr size_t kLongestAnswers = 16384;

}  // namespace

std::string SixelSizeQuery() { return "\x1b[?2;1;0S\x1b[c"; }

// A new query belongs before the closing ESC [ c, because AskTerminal stops reading once that one
// is answered. The image number 31 must match the one ParseTerminalAnswers looks for.
std::string TerminalQueries() { return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[c"; }

TerminalAnswers ParseTerminalAnswers(std::string_view answers) {
  TerminalAnswers found;
  for (size_t at = answers.find('\x1b'); at != std::string_view::npos; at = answers.find('\x1b', at + 1)) {
    if (at + 1 >= answers.size()) break;
    if (answers[at + 1] == '_') {
      // ESC _ G keys ; message ESC \ : the graphics answer of image 31.
      const size_t end = answers.find("\x1b\\", at + 2);
      // The terminator has not arrived yet; the next call sees the longer buffer and parses this
      // answer again from its start.
      if (end == std::string_view::npos) break;
      const std::string_view body = answers.substr(at + 2, end - at - 2);
      const size_t semicolon = body.find(';');
      if (body.starts_with("G") && semicolon != std::string_view::npos &&
          body.substr(0, semicolon).find("i=31") != std::string_view::npos &&
          body.substr(semicolon + 1).starts_with("OK"))
        found.kitty = true;
      // `end` is the ESC of the terminator, so the search resumes after it and does not take it
      // for the start of another sequence.
      at = end;
      continue;
    }
    if (answers[at + 1] != '[') continue;
    size_t end = at + 2;
    while (end < answers.size() &&
           ((answers[end] >= '0' && answers[end] <= '9') || answers[end] == ';' || answers[end] == '?'))
      ++end;
    if (end >= answers.size()) break;
    const std::string_view parameters = answers.substr(at + 2, end - at - 2);
    const std::vector<int> numbers = Parameters(parameters);
    if (answers[end] == 'c' && parameters.starts_with("?")) {
      found.device_attributes = true;
      // Starts at 1 because the first number is the terminal's class, not an attribute: "?62;4;6"
      // gives {62, 4, 6}, and the 4 at index 1 sets sixel.
      for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] == 4) found.sixel = true;
    } else if (answers[end] == 'S' && parameters.starts_with("?") && numbers.size() == 4 && numbers[0] == 2 &&
               numbers[1] == 0 && numbers[2] > 0 && numbers[3] > 0) {
      found.sixel_width_px = numbers[2];
      found.sixel_height_px = numbers[3];
    } else if (answers[end] == 't' && numbers.size() == 3 && numbers[1] > 0 && numbers[2] > 0) {
      // Height comes before width in both reports: ESC [ 6 ; 16 ; 8 t is a cell 8 wide and 16
      // high.
      if (numbers[0] == 6) {
        found.cell_height_px = numbers[1];
        found.cell_width_px = numbers[2];
      } else if (numbers[0] == 4) {
        found.window_height_px = numbers[1];
        found.window_width_px = numbers[2];
      }
    }
  }
  return found;
}

TerminalGraphics ChosenGraphics(const TerminalAnswers& answers) {
  if (answers.kitty) return TerminalGraphics::kitty;
  if (answers.sixel) return TerminalGraphics::sixel;
  return TerminalGraphics::none;
}

CellSize CellSizeOf(const TerminalAnswers& answers, int columns, int rows) {
  if (answers.cell_width_px > 0 && answers.cell_height_px > 0) return {answers.cell_width_px, answers.cell_height_px};
  // Requiring at least one pixel per column and row keeps the divisions from giving 0. A window of
  // 1283 x 800 pixels with 80 x 25 cells gives 16 x 32, the remainder dropped.
  if (columns > 0 && rows > 0 && answers.window_width_px >= columns && answers.window_height_px >= rows)
    return {answers.window_width_px / columns, answers.window_height_px / rows};
  return {};
}

TerminalAnswers ProbeTerminal(int in_fd, int out_fd, std::chrono::milliseconds patience) {
  return AskTerminal(in_fd, out_fd, TerminalQueries(), patience);
}

TerminalAnswers AskTerminal(int in_fd, int out_fd, std::string_view queries, std::chrono::milliseconds patience) {
  if (!isatty(in_fd) || !isatty(out_fd)) return {};
  termios saved{};
  if (tcgetattr(in_fd, &saved) != 0) return {};
  termios raw = saved;
  // Without ICANON the answers can be read though no line end follows them, and without ECHO they
  // are not printed on the screen.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, never a flush: keys typed ahead stay for the studio.
  if (tcsetattr(in_fd, TCSANOW, &raw) != 0) return {};
  // A write may take only part of the queries, so the rest is sent from where it stopped. A
  // failure ends the sending but not the function, since the saved modes must still be put back.
  for (size_t sent = 0; sent < queries.size();) {
    const ssize_t n = write(out_fd, queries.data() + sent, queries.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string answers;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The size is tested before a read of up to 256 bytes, so the buffer can end slightly above
  // kLongestAnswers.
  while (answers.size() < kLongestAnswers && !ParseTerminalAnswers(answers).device_attributes) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // Recomputed from a fixed deadline, so interrupted polls do not extend the wait. A negative
    // timeout would make poll wait without limit.
    if (left <= 0) break;
    pollfd ready{in_fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char buffer[256];
    const ssize_t n = read(in_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answers.append(buffer, static_cast<size_t>(n));
  }
  // Both loops leave by break, so each path that changed the modes comes through here; a return
  // added above would leave the terminal without echo.
  tcsetattr(in_fd, TCSANOW, &saved);
  return ParseTerminalAnswers(answers);
}

}  // namespace retroview
