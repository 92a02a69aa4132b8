// A name in a command to paste: the shell gives back exactly the name, as one
// word, whatever it holds; plain names stay as they are.
#include "io/shell_word.h"

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace retroview {
namespace {

TEST(ShellWord, TheShellGivesBackTheNameAsOneWord) {
  struct Case {
    std::string name, word;
  };
  const Case cases[] = {
      {"photo.gif", "photo.gif"},
      {"dir/a_b-c+d@e%f,g=h:i.gif", "dir/a_b-c+d@e%f,g=h:i.gif"},
      {"x;touch PWNED;.gif", "'x;touch PWNED;.gif'"},
      {"it's $HOME `id` \"q\".gif", "'it'\\''s $HOME `id` \"q\".gif'"},
      {"-rf.gif", "./-rf.gif"},
      {"\xc3\xa4pfel.gif", "'\xc3\xa4pfel.gif'"},
      {"new\nline\x1b[2J\\'.gif", "$'new\\x0aline\\x1b[2J\\\\\\'.gif'"},
      {"", "''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string word = ShellWord(c.name);
    EXPECT_EQ(word, c.word);
    // One argument, exactly the name (./ before a leading '-').
    const testing::RunResult given =
        testing::RunProgram("/bin/bash", {"-c", "set -- " + word + "; [ $# -eq 1 ] && printf %s \"$1\""}, {});
    EXPECT_EQ(given.exit_status, 0);
    EXPECT_EQ(given.out, c.name[0] == '-' ? "./" + c.name : c.name);
  }
}

}  // namespace
}  // namespace retroview
