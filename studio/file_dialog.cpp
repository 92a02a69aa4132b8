/*
 * Runs zenity as a child process and gathers the path it prints, without holding up the studio
 * while the user chooses. StartFileDialog stores the process and the pipe's read end in the
 * FileDialog; TakeFileDialogAnswer is then called repeatedly, adding to the answer until the
 * output ends. It then reaps the process and resets both fields, so that another dialog can start.
 */
#include "studio/file_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/picture_formats.h"
#include "studio/desktop_program.h"

namespace retroview {
namespace {

// The file patterns of every format the studio opens, in lower and upper
// case (the dialog matches them exactly): " *.png *.PNG ...".
std::string PicturePatterns() {
  std::string patterns;
  for (const std::string_view extension : ReadExtensions()) {
    std::string upper(extension);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    patterns += " *." + std::string(extension) + " *." + upper;
  }
  return patterns;
}

}  // namespace

FileDialog::~FileDialog() {
  if (fd >= 0) close(fd);
  // A dialog still open is ended here, and the wait reaps it so that no zombie stays behind.
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

std::string FileDialogProgram() { return ProgramOnPath("zenity"); }

Result<Done> StartFileDialog(FileDialog& dialog) {
  // Asking again while a dialog is open succeeds without starting a second one.
  if (dialog.Open()) return Done{};
  const std::string program = FileDialogProgram();
  if (program.empty())
    return Failure{"no file dialog on this desktop (zenity is not installed): drop a picture onto the window"};
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    return Failure{std::string("cannot start the file dialog: ") + std::strerror(errno)};
  int failed = 0;
  const pid_t pid = StartProgram(program,
                                 {program, "--file-selection", "--title=retroview: open a picture",
                                  "--file-filter=Pictures |" + PicturePatterns(), "--file-filter=All files | *"},
                                 -1, pipe_fds[1], failed);
  // While this process held a write end, the read end would never report the end of the output.
  close(pipe_fds[1]);
  if (failed != 0) {
    close(pipe_fds[0]);
    return Failure{std::string("cannot start the file dialog: ") + std::strerror(failed)};
  }
  dialog.pid = pid;
  dialog.fd = pipe_fds[0];
  dialog.answer.clear();
  return Done{};
}

std::optional<std::string> TakeFileDialogAnswer(FileDialog& dialog) {
  if (!dialog.Open()) return std::nullopt;
  for (;;) {
    pollfd ready{dialog.fd, POLLIN, 0};
    // With a timeout of 0 this returns at once; what was read so far stays in dialog.answer for
    // the next call.
    if (poll(&ready, 1, 0) <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t got = read(dialog.fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) {
      dialog.answer.append(chunk, static_cast<size_t>(got));
      continue;
    }
    break;  // closed: the dialog is done
  }
  close(dialog.fd);
  dialog.fd = -1;
  int status = 0;
  waitpid(dialog.pid, &status, 0);
  dialog.pid = -1;
  std::string path = dialog.answer;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  // Cancelling ends zenity with a non-zero status: the caller gets an empty path, not nullopt,
  // which means still open.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) path.clear();
  return path;
}

}  // namespace retroview
