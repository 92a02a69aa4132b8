#pragma once
// The output targets every writer of the project must leave alone when it
// cannot write them, with the step and reason it must give: a full device,
// a FIFO no one reads, a read-only file. Each writer's test runs them all.
#include <functional>
#include <string>
#include <vector>

namespace retroview::testing {

struct FailingTarget {
  const char* name;
  std::function<std::string(const std::string& dir)> make;  // makes it in `dir`, gives its path
  std::string step;                                         // "cannot write", "cannot open"
  std::string cause;
  bool read_only = false;
  std::function<void(const std::string& path)> check;  // the target is as it was
};

std::vector<FailingTarget> FailingTargets();

// The names in a directory, sorted, for checking that nothing was left behind.
std::vector<std::string> Listing(const std::string& dir);

}  // namespace retroview::testing
