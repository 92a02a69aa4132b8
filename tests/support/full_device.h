#pragma once
// A device on which every write fails with "No space left on device", for
// tests of writers that must write devices in place.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

namespace retroview::testing {

// As root, a private node of the full device in `dir`: a writer that wrongly
// replaced it would spoil only the test's copy, never the machine's
// /dev/full. Others cannot make nodes, nor replace /dev/full: theirs is the
// machine's.
inline std::string FullDevice(const std::string& dir) {
  const std::string path = dir + "/full";
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? path : "/dev/full";
}

}  // namespace retroview::testing
