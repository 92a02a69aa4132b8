#include "studio/clipboard.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "studio/desktop_program.h"

namespace retroview {
namespace {

struct Holder {
  std::string name, path;
  std::vector<std::string> args;
};

// wl-copy where the desktop is Wayland's, else xclip; either where only it
// is installed.
Holder FindHolder() {
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr && *std::getenv("WAYLAND_DISPLAY") != '\0';
  const Holder wl_copy{"wl-copy", ProgramOnPath("wl-copy"), {"wl-copy", "--type", "image/png"}};
  const Holder xclip{"xclip", ProgramOnPath("xclip"), {"xclip", "-selection", "clipboard", "-t", "image/png", "-i"}};
  if (wayland && !wl_copy.path.empty()) return wl_copy;
  if (!xclip.path.empty()) return xclip;
  return wl_copy;
}

// How long the holder may take to read the picture and go to the
// background: both fork a process that keeps the picture and end at once.
constexpr std::chrono::seconds kHolderPatience{3};

}  // namespace

Result<std::string> CopyPngToClipboard(const std::vector<uint8_t>& png) {
  const Holder holder = FindHolder();
  if (holder.path.empty()) return Failure{"no clipboard program is installed (xclip or wl-copy)"};
  // A socket rather than a pipe, so that a holder that goes away early is
  // an error here, not SIGPIPE.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return Failure{std::string("cannot start ") + holder.name + ": " + std::strerror(errno)};
  int error = 0;
  const pid_t pid = StartProgram(holder.path, holder.args, ends[1], -1, error);
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return Failure{std::string("cannot start ") + holder.name + ": " + std::strerror(error)};
  }
  size_t sent = 0;
  while (sent < png.size()) {
    const ssize_t wrote = send(ends[0], png.data() + sent, png.size() - sent, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    sent += static_cast<size_t>(wrote);
  }
  close(ends[0]);
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + kHolderPatience;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (sent < png.size()) return Failure{holder.name + " did not take the picture"};
  if (ended == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) return Failure{holder.name + " failed"};
  // Still running: it keeps the picture itself, as a holder without its
  // background mode does; it ends when another takes the clipboard.
  return holder.name;
}

}  // namespace retroview
