// The output file writer alone: its temporary names, and what it does when
// someone has laid a link where a temporary name would go.
#include "io/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "support/rgb_fixture.h"

namespace retroview {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

bool WriteWhole(const std::string& path, const OutputRules& rules, const std::string& bytes, std::string* temporary) {
  OutputFile file;
  if (!OpenOutputFile(path, rules, file)) return false;
  if (temporary != nullptr) *temporary = file.temporary_path;
  return WriteOutputFile(file, bytes.data(), bytes.size()) && CommitOutputFile(file);
}

TEST(OutputFile, APlantedLinkAtATemporaryNameIsNeverFollowed) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/victim", "precious");
  ASSERT_EQ(symlink("victim", (dir + "/.planted").c_str()), 0);
  std::vector<std::string> names{".planted", ".fresh"};
  OutputRules rules;
  rules.temporary_name = [&names] {
    const std::string next = names.front();
    names.erase(names.begin());
    return next;
  };
  ASSERT_TRUE(WriteWhole(dir + "/out", rules, "new", nullptr));
  EXPECT_EQ(ReadFile(dir + "/victim"), "precious");
  EXPECT_EQ(ReadFile(dir + "/out"), "new");
  struct stat info {};
  ASSERT_EQ(lstat((dir + "/.planted").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_FALSE(std::filesystem::exists(dir + "/.fresh"));
}

TEST(OutputFile, TemporaryNamesAreHiddenNamedForTheProgramAndNeverTheSame) {
  const std::string dir = ScratchDir();
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string temporary;
    ASSERT_TRUE(WriteWhole(dir + "/out", {}, "x", &temporary));
    const std::string name = std::filesystem::path(temporary).filename();
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), dir);
    EXPECT_EQ(name.size(), 21u) << name;
    EXPECT_EQ(name.rfind(".retroview-", 0), 0u) << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(OutputFile, AFailedRenameIsReportedWithItsOwnCauseAndLeavesNoTemporary) {
  // The rename fails when the target has become a directory meanwhile.
  const std::string dir = ScratchDir();
  {
    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(dir + "/out", {}, file));
    ASSERT_TRUE(WriteOutputFile(file, "x", 1));
    ASSERT_EQ(mkdir((dir + "/out").c_str(), 0755), 0);
    EXPECT_FALSE(CommitOutputFile(file));
    EXPECT_EQ(DescribeFailure(file.failure), std::string("cannot write: ") + std::strerror(EISDIR));
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"out"});
}

// A file that must not exist: whatever has the name, a link leading nowhere
// included, is left as it is, and so is a file made there after the writer
// looked, while it wrote.
TEST(OutputFile, AFileThatMustNotExistNeverReplacesOrFollowsWhatIsThere) {
  const std::string dir = ScratchDir();
  OutputRules rules;
  rules.no_overwrite = true;
  ASSERT_EQ(symlink("victim", (dir + "/dangling").c_str()), 0);
  {
    OutputFile file;
    EXPECT_FALSE(OpenOutputFile(dir + "/dangling", rules, file));
    EXPECT_TRUE(file.failure.exists);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/victim"));
  for (const bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "a link made meanwhile" : "a file made meanwhile");
    const std::string name = dir + (as_link ? "/late-link" : "/late-file");
    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(name, rules, file));
    ASSERT_TRUE(WriteOutputFile(file, "new", 3));
    if (as_link)
      ASSERT_EQ(symlink("victim", name.c_str()), 0);
    else
      WriteFile(name, "theirs");
    EXPECT_FALSE(CommitOutputFile(file));
    EXPECT_TRUE(file.failure.exists);
    // Another free name in the same folder takes it.
    file.final_path = name + "-2";
    EXPECT_TRUE(CommitOutputFile(file));
    EXPECT_EQ(ReadFile(name + "-2"), "new");
    if (!as_link) {
      EXPECT_EQ(ReadFile(name), "theirs");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/victim"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dangling", "late-file", "late-file-2", "late-link", "late-link-2"}));
}

// A name of one of the process's own descriptors is written through it, at
// its offset: content before it stays (a file opened to append), and a pipe,
// whose link leads to no file, is written at all.
TEST(OutputFile, TheProcesssOwnDescriptorsAreWrittenWhereTheyStand) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/log", "before;");
  const int appended = open((dir + "/log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(appended, 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  for (const std::string& path : {"/dev/fd/" + std::to_string(appended), "/proc/self/fd/" + std::to_string(appended),
                                  "/dev/fd/" + std::to_string(pipe_fds[1])}) {
    SCOPED_TRACE(path);
    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(path, {}, file)) << DescribeFailure(file.failure);
    EXPECT_TRUE(file.in_place);
    ASSERT_TRUE(WriteOutputFile(file, "x;", 2));
    ASSERT_TRUE(CommitOutputFile(file));
  }
  close(appended);
  close(pipe_fds[1]);
  EXPECT_EQ(ReadFile(dir + "/log"), "before;x;x;");
  char piped[8] = {};
  EXPECT_EQ(read(pipe_fds[0], piped, sizeof piped), 2);
  EXPECT_EQ(std::string(piped), "x;");
  close(pipe_fds[0]);
  EXPECT_EQ(std::filesystem::directory_iterator(dir)->path().filename(), "log");  // no temporary beside it
}

// A write that waits for room in a full pipe gives up once a signal waits,
// and says that a signal ended it, so that the run can end by that signal.
TEST(OutputFile, AWriteWaitingForAFullPipeEndsWhenASignalArrives) {
  int pipe_fds[2], signal_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_EQ(pipe2(signal_fds, O_CLOEXEC), 0);
  while (write(pipe_fds[1], "0123456789abcdef", 16) > 0) {
  }
  ASSERT_EQ(write(signal_fds[1], "s", 1), 1);  // stands for the signalfd
  OutputFile file;
  AdoptOutputStream(pipe_fds[1], signal_fds[0], file);
  EXPECT_FALSE(WriteOutputFile(file, "more", 4));
  EXPECT_TRUE(file.failure.interrupted);
  for (const int fd : {pipe_fds[0], pipe_fds[1], signal_fds[0], signal_fds[1]}) close(fd);
}

// A signal whose default action ends the process, arriving while a file is
// written, removes the temporary before it ends the process as it would
// have: in a child, so that the test itself lives on.
TEST(OutputFile, ASignalThatEndsTheProcessRemovesTheTemporaryFirst) {
  for (const int signal_number : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGRTMIN + 2}) {
    SCOPED_TRACE(strsignal(signal_number));
    const std::string dir = ScratchDir();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      signal(signal_number, SIG_DFL);
      GuardTemporariesAgainstSignals();
      OutputFile file;
      if (!OpenOutputFile(dir + "/out", {}, file) || !WriteOutputFile(file, "half", 4)) _exit(3);
      raise(signal_number);
      _exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
}

// A file that outgrows the file-size limit is a failed write, reported with
// its cause, not a death that leaves the temporary behind.
TEST(OutputFile, AFileOutgrowingItsLimitIsAFailedWrite) {
  const std::string dir = ScratchDir();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_DFL);
    GuardTemporariesAgainstSignals();
    bool told = false;
    {
      OutputFile file;
      const std::string bytes(5000, 'x');
      told = OpenOutputFile(dir + "/out", {}, file) && !WriteOutputFile(file, bytes.data(), bytes.size()) &&
             DescribeFailure(file.failure) == std::string("cannot write: ") + std::strerror(EFBIG);
    }  // dropped, the file leaves nothing
    _exit(told ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// Replacing a file keeps who owns it and its mode, for the caller who may
// give them (root): otherwise its owner could no longer read it.
TEST(OutputFile, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const std::string dir = ScratchDir();
  WriteFile(dir + "/u.png", "old");
  ASSERT_EQ(chown((dir + "/u.png").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((dir + "/u.png").c_str(), 02640), 0);
  ASSERT_TRUE(WriteWhole(dir + "/u.png", {}, "new", nullptr));
  struct stat info {};
  ASSERT_EQ(stat((dir + "/u.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 02640u);
  EXPECT_EQ(ReadFile(dir + "/u.png"), "new");
}

}  // namespace
}  // namespace retroview
