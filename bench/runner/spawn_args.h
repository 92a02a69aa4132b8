#pragma once
// posix_spawn takes argv and the environment as arrays of C strings ending
// in a null pointer; these point into the strings, which must outlive them.
#include <string>
#include <vector>

namespace retroview::bench {

inline std::vector<char*> SpawnArgs(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace retroview::bench
