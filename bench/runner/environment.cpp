/*
 * Copies this process's environment as NAME=value strings, leaving out those that begin with a
 * given prefix; the headless variant filters the viewer's settings first and then appends its own.
 */
#include "runner/environment.h"

extern char** environ;

namespace retroview::bench {

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& prefixes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    bool dropped = false;
    // Searching backwards from position 0 can match only at the start.
    for (const std::string& prefix : prefixes) dropped = dropped || variable.rfind(prefix, 0) == 0;
    if (!dropped) environment.push_back(variable);
  }
  return environment;
}

std::vector<std::string> HeadlessEnvironment() {
  std::vector<std::string> environment = EnvironmentWithout({"RETROVIEW_"});
  environment.emplace_back("RETROVIEW_DISPLAY=none");
  return environment;
}

}  // namespace retroview::bench
