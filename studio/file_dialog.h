#pragma once
// The desktop's dialog for choosing a picture to open, run beside the studio
// so that its window stays alive meanwhile: zenity where it is installed.
#include <sys/types.h>
#include <optional>
#include <string>

#include "io/result.h"

namespace retroview {

struct FileDialog {
  pid_t pid = -1;
  int fd = -1;  // the dialog's answer: the path chosen, on a line
  std::string answer;

  FileDialog() = default;
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;
  ~FileDialog();
  bool Open() const { return pid > 0; }
};

// The file dialog program found on the PATH, or "".
std::string FileDialogProgram();

// Starts the dialog (where it is not open yet); fails where there is none or
// it cannot start.
Result<Done> StartFileDialog(FileDialog& dialog);

// What the dialog has answered by now: nothing while it is still open; once
// it is closed the path chosen, or "" when none was.
std::optional<std::string> TakeFileDialogAnswer(FileDialog& dialog);

}  // namespace retroview
