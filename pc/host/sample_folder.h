#pragma once
// Where the sample pictures that came with this program are, for the help
// text: the viewer itself never looks for pictures.
#include <string>

namespace retroview {

// build/samples beside a binary run from its build folder; otherwise the
// installation's share/retroview/samples, found from the binary's own place
// (PREFIX/bin/retroview), so that any prefix, and a staged DESTDIR tree,
// names the folder that is really there.
std::string SampleFolder();

}  // namespace retroview
