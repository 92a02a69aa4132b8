#pragma once
// The viewer started as a user starts it at a terminal, but with pipes: the
// benchmark types the dialogue a piece at a time, at moments it knows, and
// reads what the viewer writes.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace retroview::bench {

struct ViewerSession {
  pid_t pid = -1;
  int to_viewer = -1;    // the viewer's standard input
  int from_viewer = -1;  // its standard output
  std::string output;    // what it wrote so far
};

// Standard error goes to `error_path`; `args` follow the program's name.
ViewerSession StartViewer(const std::string& viewer, const std::vector<std::string>& environment,
                          const std::string& error_path, const std::vector<std::string>& args = {});

// Reads the viewer's output until it holds `text`; false after `timeout_ms`
// or when the viewer closed its output first.
bool AwaitOutput(ViewerSession& session, std::string_view text, int timeout_ms);

void Type(ViewerSession& session, std::string_view text);

// What the viewer has written to its `error_path` so far.
std::string ErrorOutput(const std::string& error_path);

// Closes the viewer's input (with its window open the viewer waits for an
// Enter, so type that first), reads the rest of its output and waits for it
// to end (killing it after `timeout_ms`); its exit status, or -1.
int EndSession(ViewerSession& session, int timeout_ms);

}  // namespace retroview::bench
