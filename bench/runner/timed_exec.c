/* timed_exec: runs a program, or a pipeline of programs separated by lone
 * "|" arguments, on the standard input, output and error it was given, and
 * writes on descriptor 3 one line:
 *
 *   WALL_NS PEAK_RSS_KIB ok            (every program exited with 0)
 *   WALL_NS PEAK_RSS_KIB PROGRAM exited with N | died of signal N
 *
 * the wall time from the first start to the last exit, and the peak resident
 * set size of the largest process of the pipeline.
 *
 * It is a program of its own, linked statically, because Linux counts in a
 * child's peak RSS the memory of the process that started it, up to the
 * exec. Started straight from the runner (a C++ program of a few MiB), every
 * program measured would show at least the runner's size; started from this
 * one, the floor under every figure is this program's few hundred KiB. The
 * clock runs here too, so neither program's own start-up is in the figure. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { kMaxStages = 8, kReportFd = 3 };

static long long NowNs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

/* Starts argv with `in_fd` and `out_fd` as its standard input and output;
 * every other descriptor of ours is close-on-exec. */
static pid_t Start(char** argv, int in_fd, int out_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_fd != STDIN_FILENO) posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  if (out_fd != STDOUT_FILENO) posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    fprintf(stderr, "timed_exec: cannot start %s: %s\n", argv[0], strerror(error));
    return -1;
  }
  return pid;
}

int main(int argc, char** argv) {
  if (argc < 2 || fcntl(kReportFd, F_SETFD, FD_CLOEXEC) != 0) {
    fprintf(stderr, "usage: %s PROGRAM [ARG]... [| PROGRAM [ARG]...]... 3>REPORT\n", argv[0]);
    return 2;
  }
  char** stages[kMaxStages];
  int count = 0;
  stages[count++] = &argv[1];
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "|") != 0) continue;
    argv[i] = NULL; /* ends the stage before it */
    if (count == kMaxStages || i + 1 == argc) return 2;
    stages[count++] = &argv[i + 1];
  }

  const long long start = NowNs();
  pid_t pids[kMaxStages];
  int in_fd = STDIN_FILENO;
  for (int i = 0; i < count; ++i) {
    int link[2] = {-1, STDOUT_FILENO};
    if (i + 1 < count && pipe2(link, O_CLOEXEC) != 0) return 1;
    pids[i] = Start(stages[i], in_fd, link[1]);
    if (in_fd != STDIN_FILENO) close(in_fd);
    if (i + 1 < count) close(link[1]);
    in_fd = link[0];
    if (pids[i] < 0) return 1;
  }
  long peak_kib = 0;
  char failure[512] = "";
  for (int i = 0; i < count; ++i) {
    int status = 0;
    struct rusage usage;
    while (wait4(pids[i], &status, 0, &usage) < 0) {
      if (errno != EINTR) return 1;
    }
    if (usage.ru_maxrss > peak_kib) peak_kib = usage.ru_maxrss;
    if (failure[0] != '\0') continue;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      snprintf(failure, sizeof failure, "%s exited with %d", stages[i][0], WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
      snprintf(failure, sizeof failure, "%s died of signal %d", stages[i][0], WTERMSIG(status));
  }
  const long long wall_ns = NowNs() - start;
  dprintf(kReportFd, "%lld %ld %s\n", wall_ns, peak_kib, failure[0] != '\0' ? failure : "ok");
  return 0;
}
