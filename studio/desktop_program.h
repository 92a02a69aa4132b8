#pragma once
// The desktop's own programs the studio hands work to (the file dialog, the
// clipboard): found on PATH, started with the signals any program gets.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace retroview {

// The program's path in the first folder of PATH that has it, "" where none.
std::string ProgramOnPath(std::string_view name);

// Starts `program` with `args` (the first its name), its standard input and
// output `input` and `output` (-1: /dev/null), its standard error /dev/null;
// the process, or -1 with `error` (an errno value).
pid_t StartProgram(const std::string& program, std::vector<std::string> args, int input, int output, int& error);

}  // namespace retroview
