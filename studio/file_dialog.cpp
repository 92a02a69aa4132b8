#include "studio/file_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace retroview {

FileDialog::~FileDialog() {
  if (fd >= 0) close(fd);
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

std::string FileDialogProgram() {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= folders.size()) {
    const size_t colon = folders.find(':', at);
    const std::string folder = folders.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    at = colon == std::string::npos ? folders.size() + 1 : colon + 1;
    if (folder.empty()) continue;
    const std::string candidate = folder + "/zenity";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

bool StartFileDialog(FileDialog& dialog, std::string& why_not) {
  if (dialog.Open()) return true;
  const std::string program = FileDialogProgram();
  if (program.empty()) {
    why_not = "no file dialog on this desktop (zenity is not installed): drop a picture onto the window";
    return false;
  }
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    why_not = std::string("cannot start the file dialog: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The studio's signals are blocked for its signal descriptor; the dialog
  // gets them as any program does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args = {program, "--file-selection", "--title=retroview: open a picture",
                                   "--file-filter=Pictures | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.rgb",
                                   "--file-filter=All files | *"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_fds[1]);
  if (failed != 0) {
    close(pipe_fds[0]);
    why_not = std::string("cannot start the file dialog: ") + std::strerror(failed);
    return false;
  }
  dialog.pid = pid;
  dialog.fd = pipe_fds[0];
  dialog.answer.clear();
  return true;
}

std::optional<std::string> TakeFileDialogAnswer(FileDialog& dialog) {
  if (!dialog.Open()) return std::nullopt;
  for (;;) {
    pollfd ready{dialog.fd, POLLIN, 0};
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) path.clear();
  return path;
}

}  // namespace retroview
