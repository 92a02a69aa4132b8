#pragma once
// The built viewer on a pseudo-terminal, driven as a user at a terminal
// would: read what it shows, type keys, send signals, look at the terminal's
// modes while it runs and after it ended.
#include <sys/types.h>
#include <termios.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/patience.h"

namespace retroview::testing {

struct PtySession {
  pid_t pid = -1;
  int master_fd = -1;
  std::string shown;    // everything the program wrote to the terminal so far
  size_t seen = 0;      // how far ReadUntil has matched in `shown`
  int wait_status = 0;  // once ended: as waitpid gives it
  bool ended = false;
};

// Starts the viewer in `dir` on a fresh pseudo-terminal (standard input,
// output and error all on it). Settings as RunDialogue: no window, the
// screenshot at dir/shot.png, the others unset unless `env` gives them.
// `ignored_signals` are ignored when the viewer starts, as nohup or a
// shell's background job hands them on.
PtySession StartViewerOnPty(const std::string& dir, std::map<std::string, std::optional<std::string>> env = {},
                            const std::vector<int>& ignored_signals = {});

// The viewer started with `arguments` on a fresh pseudo-terminal of
// `columns` x `rows` cells, otherwise as above.
PtySession StartViewerWithArgumentsOnPty(const std::string& dir, const std::vector<std::string>& arguments, int columns,
                                         int rows, std::map<std::string, std::optional<std::string>> env = {});

// An interactive shell with job control on a fresh pseudo-terminal, in
// `dir`, prompting with kShellPrompt; the viewer's settings as above for
// what it starts.
inline constexpr std::string_view kShellPrompt = "retroview-test$ ";
PtySession StartShellOnPty(const std::string& dir);

// Reads the terminal until `text` appears after what earlier calls matched;
// gives what was shown from the end of the previous match to the end of
// `text`, or std::nullopt if it did not appear within `timeout_ms` (or the
// program ended first).
std::optional<std::string> ReadUntil(PtySession& session, std::string_view text, int timeout_ms = kPatienceMs);

// Types bytes at the terminal, as one write.
void Type(PtySession& session, std::string_view bytes);

// The terminal's current modes (those of the program's side).
termios TerminalModes(const PtySession& session);

// Waits for the program to end, taking what it still shows; false if it did
// not end within `timeout_ms` (it is then killed).
bool WaitForEnd(PtySession& session, int timeout_ms = kPatienceMs);

// Closes the terminal as a closed terminal window does; the program's side
// is hung up.
void HangUp(PtySession& session);

// Kills the program if it still runs and closes the terminal.
void ClosePty(PtySession& session);

// Ends the session however the test leaves it.
struct PtySessionGuard {
  PtySession& session;
  ~PtySessionGuard() { ClosePty(session); }
};

}  // namespace retroview::testing
