#pragma once
// Writing a file for the user, the same way for every writer of the project
// (rgbconv's output, the screenshot):
// - a regular file, or a new one, is written under a temporary name in the
//   target's own folder (".retroview-" and ten random letters and digits),
//   created afresh (O_EXCL, O_NOFOLLOW), and renamed over the target only
//   once it is whole; a new file's mode comes from the umask, a replaced file
//   keeps its mode, and its owner and group where the caller may give them;
//   it is a new file all the same, so another hard link keeps the old content;
// - a file that must not exist yet (no_overwrite) is never reached through a
//   link, and its final step refuses any name that is taken by then (a rename
//   that replaces nothing), so that no file made meanwhile is ever replaced;
// - a temporary is removed also when the process dies of a signal that ends
//   it (see GuardTemporariesAgainstSignals);
// - an existing file that no one may write (no write bit at all) is refused,
//   for every user, root included, unless `force` is given;
// - through a symbolic link the file it points to is replaced; the link stays
//   (unless replace_link: then the link itself is replaced by the file);
// - a device or a FIFO is written in place, never replaced; a FIFO is opened
//   without blocking, so one that no one reads is an error, never a hang;
// - a name of one of the process's own descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N) is written through that descriptor, where it stands.
// A failure says which step failed and why, with the errno of the real cause.
#include <functional>
#include <string>

namespace retroview {

struct OutputFailure {
  std::string step;   // "cannot create", "cannot write", ...; empty for a plain fact
  std::string cause;  // strerror of the cause, or plain words ("is a directory")
  bool read_only = false;
  bool exists = false;       // a file that must not exist does (no_overwrite)
  bool interrupted = false;  // a signal arrived while a write waited
  int error_number = 0;      // the errno of the cause, where there is one
};

// "cannot write: No space left on device".
std::string DescribeFailure(const OutputFailure& failure);

// A stream whose reader has gone (`retroview ... | head`) ends the run
// quietly by SIGPIPE, as it ends other tools (a shell shows 141): throws
// that RunEnd where the failure is a broken pipe. Any other failure is left
// to the caller to say.
void EndIfReaderWentAway(const OutputFailure& failure);

struct OutputRules {
  bool force = false;         // replace a file even if it is read-only
  bool no_overwrite = false;  // the file must not exist, up to its final step
  // A link at the name is replaced by the file, never written through: for
  // the names the program makes itself in a folder, where anyone who may
  // write the folder could have laid a link to another file in the way.
  bool replace_link = false;
  int interrupt_fd = -1;  // a wait for a slow device or FIFO gives up once this is readable (a signal)
  // Makes a candidate temporary name (no folder); empty: a random one.
  std::function<std::string()> temporary_name;
};

// One file being written. Dropped before CommitOutputFile, it leaves nothing:
// the temporary file is removed and an older file of the name stays as it was.
struct OutputFile {
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  std::string final_path;      // where the file lands: a link's target
  std::string temporary_path;  // empty: written in place
  int fd = -1;
  bool owns_fd = false;
  bool in_place = false;   // a device, a FIFO or an adopted stream
  bool may_block = false;  // not a regular file: writes wait for room
  int interrupt_fd = -1;
  bool no_overwrite = false;
  int guard_slot = -1;  // where the temporary's name waits for a signal
  bool committed = false;
  OutputFailure failure;  // why the last call returned false
};

[[nodiscard]] bool OpenOutputFile(const std::string& path, const OutputRules& rules, OutputFile& file);

// An already open stream, such as standard output; it is not closed.
void AdoptOutputStream(int fd, int interrupt_fd, OutputFile& file);

[[nodiscard]] bool WriteOutputFile(OutputFile& file, const void* data, size_t size);

// Closes the file and gives it its final name. With no_overwrite a name
// taken meanwhile fails with failure.exists and keeps the temporary: the
// caller may set another final_path in the same folder and commit again.
[[nodiscard]] bool CommitOutputFile(OutputFile& file);

// Makes every signal whose default action ends the process, and that the
// process neither ignores nor watches, remove the temporaries being written
// before it ends the process; SIGXFSZ is ignored, so that a file outgrowing
// its limit fails to be written, with EFBIG, instead of ending the process.
// Call once, first thing in main, after the watched signals are blocked.
void GuardTemporariesAgainstSignals();

// Removes the temporaries being written now; for a process about to die.
void RemoveTemporariesNow();

}  // namespace retroview
