#pragma once
// One line for the user on a host descriptor (standard error): the host's
// own notices, never the system's dialogue.
#include <string>
#include <string_view>

namespace retroview {

// Writes the line and its line end whole, through interruptions and partial
// writes; a descriptor that takes nothing more ends the attempt quietly.
void WriteHostLine(int fd, std::string_view line);

// A line of the program's own, as every notice of it begins: "retroview: "
// and the line.
std::string ProgramLine(std::string_view line);

// The program's line on standard error.
void SayHostLine(std::string_view line);

}  // namespace retroview
