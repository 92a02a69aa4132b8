#include "support/fifo_feed.h"

#include "support/patience.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace retroview::testing {

void FeedThroughFifo(const std::string& path, const std::string& bytes) {
  signal(SIGPIPE, SIG_IGN);  // a viewer that died early is a failed write here
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int fd = -1;
  WaitUntil([&] {
    fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0;  // ENXIO: the viewer has not opened it yet
  });
  ASSERT_GE(fd, 0) << "the viewer never opened " << path;
  size_t done = 0;
  while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 1000);
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<size_t>(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
  }
  close(fd);
  ASSERT_EQ(done, bytes.size());
}

}  // namespace retroview::testing
