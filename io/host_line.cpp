/*
 * Sends a line to a descriptor, its line end in the same buffer so that one full write carries
 * both.
 */
#include "io/host_line.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace retroview {

void WriteHostLine(int fd, std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // An interrupted write took nothing, so the same bytes are tried again; other errors end the
    // attempt.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string ProgramLine(std::string_view line) { return "retroview: " + std::string(line); }

void SayHostLine(std::string_view line) { WriteHostLine(STDERR_FILENO, ProgramLine(line)); }

}  // namespace retroview
