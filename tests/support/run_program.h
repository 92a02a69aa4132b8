#pragma once
// Runs a built program as a user would: the given bytes on standard input,
// both output streams captured, with the environment changed as asked.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/patience.h"

namespace retroview::testing {

struct RunResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // -1 when ended by a signal
  int term_signal = 0;
  long peak_rss_kib = 0;  // the most memory the program held at once
};

struct RunOptions {
  std::string stdin_data;
  // Variables to set; a value of std::nullopt removes the variable. The
  // viewer's own settings are never taken from this process's environment
  // (support/child_start.h).
  std::map<std::string, std::optional<std::string>> env;
  std::string working_dir;       // empty: inherit
  int timeout_ms = kPatienceMs;  // killed (SIGKILL) after this
};

RunResult RunProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options);

// The viewer with no window, run in `dir` (file names in the dialogue are
// relative to it: the prompt keeps only 65 characters), the screenshot at
// dir/shot.png unless `env` sets RETROVIEW_SCREENSHOT itself, and other
// settings unset unless `env` gives them.
RunResult RunDialogue(const std::string& dir, const std::string& dialogue,
                      std::map<std::string, std::optional<std::string>> env = {});

// The exact standard output of a run up to the menu's "Nr.: " and its two
// line ends.
std::string MenuTranscript();

}  // namespace retroview::testing
