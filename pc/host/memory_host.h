#pragma once
// A host in memory: the console's input is a given text and its output is
// kept, as are the notices; there is no terminal, no window and no
// screenshot. The command line draws on it, and tests drive a machine with
// it. Termination signals still end the run, where they are watched.
#include <chrono>
#include <string>

#include "io/interrupts.h"
#include "pc/hardware/host_port.h"

namespace retroview {

class MemoryHost final : public HostPort {
 public:
  explicit MemoryHost(std::string input = {}, Interrupts interrupts = {})
      : input_(std::move(input)), interrupts_(interrupts) {}

  bool ConsoleInIsTerminal() const override { return false; }
  bool ConsoleOutIsTerminal() const override { return false; }
  void WriteConsole(std::string_view bytes) override { output.append(bytes); }
  ptrdiff_t ReadConsole(uint8_t* data, size_t size) override;
  void SetKeyMode(bool) override {}
  void KeyReadBegins() override {}
  Woken Await(const Awaited& awaited) override;
  bool WindowCanAnswer() const override { return false; }
  void ServiceFrame() override;
  void LeavingGraphics() override {}
  void EnteredGraphics() override {}
  void Notice(std::string_view line) override { notices.append(line).push_back('\n'); }

  std::string output;   // everything the console wrote
  std::string notices;  // each line ended by LF

 private:
  std::string input_;
  size_t input_taken_ = 0;
  Interrupts interrupts_;
  static constexpr std::chrono::milliseconds kSignalLookInterval{16};
  std::chrono::steady_clock::time_point last_look_{};
};

}  // namespace retroview
