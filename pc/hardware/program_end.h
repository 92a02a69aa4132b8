#pragma once
// How the viewer's program on the machine ended: a value, which each front
// end words in its own language (the dialogue as the DOS program did, the
// command line in English).
#include <string>

#include "pc/hardware/dos_error.h"
#include "pc/hardware/run_error.h"

namespace retroview {

struct ProgramEnd {
  enum class Kind {
    done,           // the picture is drawn
    open_failed,    // the picture's file could not be opened at the first try
    run_error,      // a run-time error: `error` raised at `site`
    graphics_stop,  // the graphics library stopped the program with `message`
  };
  Kind kind = Kind::done;
  DosError error = DosError::none;  // open_failed and run_error
  ErrorSite site{};                 // run_error
  std::string message;              // graphics_stop

  bool Done() const { return kind == Kind::done; }
};

// Thrown by what stops the program short from deep inside a step (a row loop
// several calls down), and caught where the step was started, which hands on
// the ProgramEnd it carries. Nothing else throws it or catches it.
struct ProgramStop {
  ProgramEnd end;
};

[[noreturn]] inline void StopProgram(ProgramEnd end) { throw ProgramStop{std::move(end)}; }

}  // namespace retroview
