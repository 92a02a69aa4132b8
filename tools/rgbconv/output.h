#pragma once
// Where the converted picture goes: a file that appears whole or not at all,
// or standard output.

#include <string>

namespace rgbconv {

// A file being written under a temporary name in the directory of its final
// name (so that the rename stays on one file system), or a stream: standard
// output, a device or a pipe.
// Dropped without CommitOutput, the temporary file is removed again: a failed
// conversion leaves no half-written picture, and an older file of the same
// name stays as it was.
struct PendingOutput {
  std::string final_path;
  std::string temporary_path;
  int fd = -1;
  bool owns_stream = false;  // a device or pipe opened by name
  bool committed = false;

  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput();
};

// "-" is standard output. Throws ConvertError when the file cannot be created.
void OpenOutput(const std::string& path, PendingOutput& output);

// Throws ConvertError when a write fails (a full disk, a closed pipe).
void WriteOutput(PendingOutput& output, const void* data, size_t size);

// Closes the file and gives it its final name.
void CommitOutput(PendingOutput& output);

}  // namespace rgbconv
