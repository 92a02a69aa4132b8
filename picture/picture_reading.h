#pragma once
// Where the decoders' exceptions become a value: a decoder says inside
// itself why a picture cannot be read by throwing, and every reading of a
// picture outside picture/ goes through ReadingPicture, which gives a
// Result instead.
#include <new>

#include "io/interrupts.h"
#include "io/result.h"
#include "picture/picture.h"

namespace retroview {

// `read()` gives a Result; its PictureError is the failure in the error's
// words, memory running out is `short_of_memory`. A read that a signal
// interrupted ends the run by that signal, where `signal_fd` watches for it
// (-1: none does, and the read fails as interrupted).
template <typename Read>
auto ReadingPicture(int signal_fd, const char* short_of_memory, Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const PictureError& error) {
    return Failure{error.what()};
  } catch (const PictureInterrupted&) {
    if (signal_fd >= 0) EndByPendingTermination(Interrupts{signal_fd});
    return Failure{"interrupted"};
  } catch (const std::bad_alloc&) {
    return Failure{short_of_memory};
  }
}

}  // namespace retroview
