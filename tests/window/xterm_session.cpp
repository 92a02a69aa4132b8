/*
 * Runs xterm as a child process on the private display and ties its life to the object's. The
 * constructor returns as soon as the child is forked. Window() then polls xdotool by process id
 * until a window shows or the child has ended, and keeps the id for later calls. Type() goes
 * through Window(), so it may be the first call made. Running() also collects the child's exit
 * status, after which pid_ is -1 and the destructor has nothing to signal.
 */
#include "window/xterm_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/child_start.h"
#include "support/patience.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

// Eight chars hold the "#", six digits and the closing zero; the mask keeps it to six digits.
// 0x400140 becomes "#400140".
std::string HexColor(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

}  // namespace

XtermSession::XtermSession(const VirtualDisplay& display, const std::string& dir, const XtermOptions& options,
                           const std::string& command)
    : display_(display), err_path_(dir + "/xterm-stderr.txt") {
  std::map<std::string, std::optional<std::string>> env = display.ClientEnvironment();
  // Applied after the display's own changes, so an option of the same name wins, DISPLAY included.
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> environment = ChildEnvironment(env);
  const std::vector<char*> envp = EnvironmentPointers(environment);
  std::vector<std::string> args = {Tool("xterm"),
                                   "-fn",
                                   "fixed",
                                   "-geometry",
                                   std::to_string(options.columns) + "x" + std::to_string(options.rows),
                                   "-bg",
                                   HexColor(kXtermBackground),
                                   "-fg",
                                   "white",
                                   "-cr",
                                   "white"};
  if (options.pictures)
    // What a VT340 answers to the device attributes (sixel among them); the
    // registers of 256 colours, where a VT340 had 16.
    args.insert(args.end(),
                {"-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm", "XTerm*numColorRegisters: 256"});
  else
    args.insert(args.end(), {"-u8", "-xrm", "XTerm*decTerminalID: vt100"});
  for (const std::string& resource : options.resources) {
    args.push_back("-xrm");
    args.push_back(resource);
  }
  args.insert(args.end(), {"-e", "/bin/sh", "-c", command});
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here to the execve.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Opened before the child's chdir, so a relative `dir` is resolved from the parent's directory.
  // O_CLOEXEC closes these descriptors at the exec, but the copies dup2 makes do not inherit it
  // and stay open as 0, 1 and 2.
  const int err_fd = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (err_fd < 0 || null_fd < 0) throw std::runtime_error("cannot create " + err_path_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    DefaultSignalsInChild();
    dup2(null_fd, 0);
    dup2(err_fd, 1);
    dup2(err_fd, 2);
    // _exit leaves without running the parent's exit handlers or flushing its copied stdio
    // buffers.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(err_fd);
  close(null_fd);
}

XtermSession::~XtermSession() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // The polling itself reaps a child that heeds SIGTERM; after SIGKILL the blocking waitpid does,
  // so that no zombie is left.
  if (!WaitUntil([this] { return !Running(); }, std::chrono::seconds(10))) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool XtermSession::Running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
  // Once reaped, the number may be given to another process, so it must not be signalled or waited
  // for again.
  pid_ = -1;
  return false;
}

std::string XtermSession::Window() {
  if (!window_.empty()) return window_;
  WaitUntil([&] {
    RunOptions options;
    options.env["DISPLAY"] = display_.name();
    const RunResult found =
        RunProgram(Tool("xdotool"), {"search", "--onlyvisible", "--pid", std::to_string(pid_)}, options);
    const size_t end = found.out.find('\n');
    // xdotool prints one id a line, and the first is taken. Without a complete first line window_
    // stays empty and the search is repeated.
    if (found.exit_status == 0 && end != std::string::npos && end > 0) window_ = found.out.substr(0, end);
    return !window_.empty() || !Running();
  });
  return window_;
}

void XtermSession::Type(const std::vector<std::string>& keys) { TypeWithFocus(display_, Window(), keys); }

std::string XtermSession::Err() const { return ReadFile(err_path_); }

}  // namespace retroview::testing
