#pragma once
// One whole run of a program, or of a pipeline of programs, timed from
// outside as a user's shell would see it: wall time from the first start to
// the last exit, and the peak resident set size of the largest process as the
// kernel reports it to wait4. The timing itself is done by timed_exec.c.
#include <string>
#include <vector>

namespace retroview::bench {

struct TimedJob {
  // The argv of each program (absolute paths); each one's standard output
  // feeds the next one's standard input.
  std::vector<std::vector<std::string>> stages;
  std::string input;                     // given to the first stage's standard input through a pipe,
  std::string input_file;                // or, when not empty, that file is its standard input
  std::vector<std::string> environment;  // NAME=value, all of it
};

struct TimedResult {
  double wall_ms = 0;
  long peak_rss_kib = 0;
  bool succeeded = false;
  std::string failure;  // how a stage ended when it did not exit with 0
};

// The last stage's standard output goes to /dev/null, every stage's standard
// error to `error_path` (to /dev/null when empty).
TimedResult RunTimed(const TimedJob& job, const std::string& error_path = "");

}  // namespace retroview::bench
