// A whole run of the viewer inside the fuzzing process, on a machine without
// a window: the typed dialogue and the picture's bytes are the input, and the
// run must end in one of the ways the viewer documents.
//
// The input is read as
//   byte 0     the machine and the files: bits 0-2 the adapter (vga, ega,
//              cga, hercules, none; the value modulo 5), bit 3 a screenshot,
//              bit 6 the screenshot's folder missing, so that writing it
//              fails; bits 4-5 the name typed at the prompt (PictureName)
//   byte 1     n, how many console bytes follow
//   n bytes    typed after the name: the menu key, the final Enter, anything
//   the rest   the picture file, header included, as it lies on disk
// With the empty name the picture is read from the console, so the rest
// follows the typed bytes there instead of going into a file, written anew
// for every input. The console is a pipe holding the whole dialogue: the run
// meets the end of input after it, as when the writer is done.
//
// Nothing is skipped and no header is changed: every row that has pixels
// needs its bytes in the input, so the work of a run grows with the input's
// length (capped by -max_len), whatever size the header claims. Rows of no
// pixels cost no more than the loop over them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "capture/screenshot.h"
#include "control/run_viewer.h"
#include "display/bgi_drivers.h"
#include "format/screens.h"
#include "image/rgb_file.h"
#include "pc/machine.h"

namespace retroview {
namespace {

// Where the picture and the screenshot go: one folder for the process, made
// once and removed at its end (not after a finding, where libFuzzer leaves
// at once: the folder then stays in /tmp).
struct Scratch {
  std::string folder;
  std::string picture;
  std::string screenshot;
  std::string unwritable;  // a screenshot in a folder that is not there
  std::string missing;     // a picture in a folder that is not there
};

const Scratch& TheScratch() {
  static const Scratch scratch = [] {
    // Under /tmp itself, not $TMPDIR: the prompt keeps only 65 characters
    // of the name, and the picture's path must survive it whole.
    char pattern[] = "/tmp/retroview-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    const std::string folder = pattern;
    Scratch s{folder, folder + "/p.rgb", folder + "/shot.png", folder + "/missing/shot.png", folder + "/missing/p.rgb"};
    if (s.missing.size() > kMaxFileNameChars) std::abort();
    return s;
  }();
  return scratch;
}

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(TheScratch().folder, ignored);
}

constexpr std::array<AdapterKind, 5> kAdapters = {AdapterKind::vga, AdapterKind::ega, AdapterKind::cga,
                                                  AdapterKind::hercules, AdapterKind::none};

enum class PictureName { file, console, missing, folder };

struct Choices {
  AdapterKind adapter;
  bool screenshot;
  bool screenshot_fails;
  PictureName name;
};

Choices ChoicesOf(uint8_t byte) {
  return {kAdapters[(byte & 7u) % kAdapters.size()], (byte & 8u) != 0, (byte & 64u) != 0,
          static_cast<PictureName>((byte >> 4) & 3u)};
}

std::string NameTyped(const Choices& choices, const Scratch& scratch) {
  switch (choices.name) {
    case PictureName::file:
      return scratch.picture;
    case PictureName::console:
      return "";
    case PictureName::missing:
      return scratch.missing;  // a folder on the way is missing
    case PictureName::folder:
      return scratch.folder;  // a folder opens as no file does
  }
  return "";
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) std::abort();
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void WriteFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  WriteAll(fd, bytes);
  close(fd);
}

// The console's input: a pipe holding as much of the dialogue as its buffer
// takes (the rest is not typed), its writing end closed.
int ConsolePipe(std::string_view dialogue) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
  const int capacity = fcntl(fds[1], F_GETPIPE_SZ);
  if (capacity <= 0) std::abort();
  WriteAll(fds[1], dialogue.substr(0, static_cast<size_t>(capacity)));
  close(fds[1]);
  return fds[0];
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  off_t offset = 0;
  ssize_t n;
  while ((n = pread(fd, buffer, sizeof buffer, offset)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

// The descriptors open now. A run that ends early leaves its picture file
// open, as a process that ends may: the fuzzer, which goes on, closes it.
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) std::abort();
  while (const dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] != '.' && fd != dirfd(dir)) fds.push_back(fd);
  }
  closedir(dir);
  std::sort(fds.begin(), fds.end());
  return fds;
}

void CloseAllBut(const std::vector<int>& kept) {
  for (int fd : OpenDescriptors())
    if (!std::binary_search(kept.begin(), kept.end(), fd)) close(fd);
}

struct Transcript {
  std::string output;   // the console's
  std::string notices;  // the host's, standard error
};

[[noreturn]] void Fail(const char* what, const RunEnd& end, const Transcript& transcript) {
  std::fprintf(stderr, "viewer run: %s (exit status %d, signal %d)\n--- output ---\n%s\n--- notices ---\n%s\n", what,
               end.exit_status, end.signal_number, transcript.output.c_str(), transcript.notices.c_str());
  std::abort();
}

bool IsDocumentedExitStatus(int status) {
  for (int documented : {0, 1, 2, 3, 4, 5, 100, 203})
    if (status == documented) return true;
  return false;
}

std::string_view LastLine(std::string_view text) {
  if (text.empty() || text.back() != '\n') return {};
  text.remove_suffix(1);
  const size_t start = text.rfind('\n');
  return start == std::string_view::npos ? text : text.substr(start + 1);
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

void CheckEnd(const RunEnd& end, const Transcript& transcript) {
  // The drivers are whole, so every run gets as far as the prompt.
  if (!StartsWith(transcript.output, "Name des RGB-Files : ")) Fail("a run without the prompt", end, transcript);
  if (end.signal_number != 0) return;
  if (!IsDocumentedExitStatus(end.exit_status)) Fail("an end the viewer does not document", end, transcript);
  if (end.exit_status >= 2) {
    // A run-time error says so in the last line, with the same number.
    char expected[32];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at ", end.exit_status);
    if (!StartsWith(LastLine(transcript.output), expected))
      Fail("a run-time error without its report", end, transcript);
  }
}

// Every host notice is a whole line of its own, said by the program by name.
void CheckNotices(const RunEnd& end, const Transcript& transcript) {
  std::string_view rest = transcript.notices;
  while (!rest.empty()) {
    const size_t end_of_line = rest.find('\n');
    if (end_of_line == std::string_view::npos || !StartsWith(rest, "retroview: "))
      Fail("a notice that is not a line of its own", end, transcript);
    rest.remove_prefix(end_of_line + 1);
  }
}

// A screenshot, when there is one, is a whole PNG of one of the five screens.
void CheckScreenshot(const std::string& path, const RunEnd& end, const Transcript& transcript) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  uint8_t head[24] = {};
  const ssize_t got = read(fd, head, sizeof head);
  close(fd);
  constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got != sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    Fail("a screenshot that is no PNG", end, transcript);
  const auto big_endian = [&](int at) {
    return static_cast<int>(head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]);
  };
  for (const ScreenFacts& screen : kScreens)
    if (big_endian(16) == screen.width_px && big_endian(20) == screen.height_px) return;
  Fail("a screenshot of no screen's size", end, transcript);
}

}  // namespace
}  // namespace retroview

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  retroview::TheScratch();
  // Registered once the folder's names exist, so it runs before they go.
  std::atexit(retroview::RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace retroview;
  if (size < 2) return 0;
  const Scratch& scratch = TheScratch();
  const Choices choices = ChoicesOf(data[0]);
  const size_t typed_length = std::min<size_t>(data[1], size - 2);
  const std::string_view typed(reinterpret_cast<const char*>(data + 2), typed_length);
  const std::string_view picture(reinterpret_cast<const char*>(data + 2 + typed_length), size - 2 - typed_length);

  MachineSettings settings;
  settings.display = DisplayKind::none;
  settings.adapter = choices.adapter;
  if (choices.screenshot) settings.screenshot_path = choices.screenshot_fails ? scratch.unwritable : scratch.screenshot;

  std::string dialogue = NameTyped(choices, scratch) + "\n" + std::string(typed);
  if (choices.name == PictureName::console)
    dialogue += picture;
  else
    WriteFile(scratch.picture, picture);

  const int in_fd = ConsolePipe(dialogue);
  const int out_fd = memfd_create("console-out", MFD_CLOEXEC);
  const int err_fd = memfd_create("notices", MFD_CLOEXEC);
  if (out_fd < 0 || err_fd < 0) std::abort();
  const std::vector<int> before_run = OpenDescriptors();
  RunEnd end;
  {
    Pc pc = MakePc(settings, {in_fd, out_fd, err_fd, {}, WriteScreenshot});
    end = RunViewer(pc, {kCgaDriverImage, kEgaVgaDriverImage, kHercDriverImage});
    ShutDownPc(pc);
  }
  CloseAllBut(before_run);
  const Transcript transcript{ReadAll(out_fd), ReadAll(err_fd)};
  // For looking at one input: FUZZ_SHOW_RUN=1 build-fuzz/fuzz/viewer_run_fuzz FILE
  if (std::getenv("FUZZ_SHOW_RUN") != nullptr)
    std::fprintf(stderr, "--- exit status %d, signal %d, output:\n%s--- notices:\n%s---\n", end.exit_status,
                 end.signal_number, transcript.output.c_str(), transcript.notices.c_str());
  CheckEnd(end, transcript);
  CheckNotices(end, transcript);
  CheckScreenshot(scratch.screenshot, end, transcript);
  for (int fd : {in_fd, out_fd, err_fd}) close(fd);
  unlink(scratch.screenshot.c_str());
  return 0;
}
