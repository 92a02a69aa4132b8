#pragma once
// A picture typed at the prompt instead of an RGB file would show as noise
// or end in a run-time error, with no word why: one line on standard error
// says what the file is and how to view it, right after the name is read.
// The dialogue itself goes on as it always did.
#include <string>

#include "pc/machine.h"

namespace retroview {

void HintAtOtherPicture(Pc& pc, const std::string& name);

}  // namespace retroview
