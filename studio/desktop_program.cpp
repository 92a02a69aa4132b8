/*
 * Looks a program up by name in the folders of PATH and spawns it with all three standard streams
 * redirected; the caller gets a process id and has to wait for that process itself.
 */
#include "studio/desktop_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace retroview {

std::string ProgramOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  // For "/a:/b", 5 long, the first pass takes "/a" and sets at to 3, the second takes "/b" and
  // sets it to 6, past the size, which ends the loop.
  while (at <= folders.size()) {
    const size_t colon = folders.find(':', at);
    const std::string folder = folders.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    at = colon == std::string::npos ? folders.size() + 1 : colon + 1;
    // A shell would take an empty entry as the current folder; here it is passed over.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

pid_t StartProgram(const std::string& program, std::vector<std::string> args, int input, int output, int& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate does not inherit close-on-exec, so it outlives the exec even where the caller's
  // own descriptor is closed by it.
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output >= 0)
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The studio's signals are blocked for its signal descriptor; the program
  // gets them as any program does.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns its error instead of setting errno.
  error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

}  // namespace retroview
