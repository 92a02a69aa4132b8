/*
 * Prepares what a child process inherits. ChildEnvironment merges this process's variables and the
 * caller's changes through a map, so each name comes out once and in sorted order.
 */
#include "support/child_start.h"

#include <signal.h>

extern char** environ;

namespace retroview::testing {

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const size_t equals = text.find('=');
    // The first '=' splits the entry: A=b=c is the name A with the value b=c.
    if (equals == std::string::npos || text.starts_with("RETROVIEW_")) continue;
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : variables) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> EnvironmentPointers(std::vector<std::string>& environment) {
  std::vector<char*> pointers;
  // These point into the strings themselves, so `environment` must outlive them unchanged.
  for (std::string& entry : environment) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

void DefaultSignalsInChild() {
  sigset_t none;
  sigemptyset(&none);
  // The blocked mask, too, would survive exec.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGPIPE}) signal(s, SIG_DFL);
}

}  // namespace retroview::testing
