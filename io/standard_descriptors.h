#pragma once
// A standard descriptor closed at start would be taken by the next file
// opened (the signal descriptor, a picture), and read or written as if it
// were the stream: each missing one gets /dev/null instead, as shells and
// daemons do, so that a closed input is the end of input.

namespace retroview {

enum class ClosedOutputs {
  // Writes to a closed standard output or error vanish, as they always did
  // for the dialogue.
  discarded,
  // Writes to a closed standard output or error fail (EBADF), so that a
  // picture written there is reported as not written.
  failed,
};

void OpenMissingStandardDescriptors(ClosedOutputs closed_outputs);

}  // namespace retroview
