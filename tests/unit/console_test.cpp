// Console line reading and the character-wise cut, on a console whose input
// is a given text.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pc/hardware/console.h"
#include "pc/hardware/terminal_keys.h"
#include "pc/machine.h"
#include "support/in_process_pc.h"
#include "support/repeat.h"

namespace retroview {
namespace {

using testing::Repeat;

TEST(Utf8Prefix, CountsCharactersAndNeverSplitsOne) {
  struct Case {
    std::string text;
    size_t max_chars;
    std::string prefix;
  };
  const Case cases[] = {
      {"abc", 2, "ab"},
      {"abc", 5, "abc"},
      {"", 3, ""},
      {"\u00e4\u00f6\u00fc", 2, "\u00e4\u00f6"},
      {"\u20acx", 1, "\u20ac"},
      {"\U0001F600\U0001F600", 1, "\U0001F600"},
      {"a\u00e4b", 0, ""},
      // Malformed input: a byte that cannot continue the character before
      // it counts as one character.
      {"\x80\x80\x80", 2, "\x80\x80"},
      {"\xe2\x82"
       "b",
       1, "\xe2\x82"},
      {"\xc3\xc3\xa4", 1, "\xc3"},
      {"\xff\xfe", 1, "\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Prefix(c.text, c.max_chars), c.prefix) << c.text << " " << c.max_chars;
}

TEST(ConsoleReadLine, KeepsAtMost126CharactersAndDropsTheRest) {
  const std::string umlauts = Repeat("\u00e4", kMaxLineChars);
  const std::string euros = Repeat("\u20ac", kMaxLineChars);
  const std::string strays = Repeat("\x80", kMaxLineChars);
  const std::string input = umlauts + "\u00f6\u00f6\u00f6\n" +        // cut after the 126th character
                            euros + "\n" +                            // exactly 126: all kept
                            strays + Repeat("\x80", 5000) + "\r\n" +  // malformed: still 126 characters
                            "after\rlast";
  testing::InProcessPc machine(input);
  const std::vector<std::string> expected = {umlauts, euros, strays, "after", "last", "", ""};
  for (const std::string& line : expected) EXPECT_EQ(ConsoleReadLine(machine.pc.console), line);
}

// A console reading from a pseudo-terminal of its own.
struct ConsoleAtATerminal {
  ConsoleAtATerminal() : pc(testing::InProcessPc::NoWindow(), OsHostPorts{terminal, out, out, {}}) {}
  ~ConsoleAtATerminal() {
    close(out);
    close(terminal);
    close(master);
  }
  ConsoleAtATerminal(const ConsoleAtATerminal&) = delete;
  ConsoleAtATerminal& operator=(const ConsoleAtATerminal&) = delete;

  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The codes the next key reads give; after each read the terminal is back
  // in line mode with echo.
  void ExpectCodes(const std::vector<int>& codes, std::string_view what) {
    for (const int code : codes) {
      EXPECT_EQ(ConsoleReadKey(pc.console), code) << what;
      termios modes{};
      ASSERT_EQ(tcgetattr(terminal, &modes), 0);
      EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO)) << what;
    }
  }

  // A pseudo-terminal of its own, made before the machine that reads it.
  struct Terminal {
    Terminal() {
      if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
      out = memfd_create("console-out", MFD_CLOEXEC);
    }
    int master = -1, terminal = -1, out = -1;
  } fds;
  int& master = fds.master;
  int& terminal = fds.terminal;
  int& out = fds.out;
  Pc pc;
};

// Each key press is read whole, and a byte that cannot be part of it is the
// next key. Spare keys at the end keep a read that takes too much from
// waiting for input that never comes.
TEST(ConsoleReadKey, AtATerminalTakesEachKeyPressWhole) {
  ConsoleAtATerminal console;
  ASSERT_TRUE(console.pc.console.in_is_terminal);
  console.Type(
      "\x1bOP"
      "\xc3"
      "A"
      "\x1b[1\t"
      "1"
      "zzzzzzzzzzzz");
  console.ExpectCodes({0, 59}, "F1");
  console.ExpectCodes({0xC3}, "a character cut short");
  console.ExpectCodes({'A'}, "the byte after it");
  console.ExpectCodes({0, kNoSuchScanCode}, "a sequence cut short");
  console.ExpectCodes({'\t', '1', 'z'}, "the bytes after it");
}

TEST(ConsoleReadKey, AtATerminalALoneEscapeIsTheEscapeKey) {
  ConsoleAtATerminal console;
  console.Type("\x1b");
  console.ExpectCodes({27}, "a lone ESC");
  console.Type("n");
  console.ExpectCodes({'n'}, "a key after the lone ESC's wait");
}

}  // namespace
}  // namespace retroview
