#pragma once
// The run-time error: a DOS error number and the place that raised it,
// reported as "Runtime error NNN at SSSS:OOOO." with the exit status NNN.
//
// SSSS:OOOO names the place that raised the error. There is no real code
// address on this machine, so each place has a fixed code: the segment is the
// unit, the offset the operation within it. The table is also in the README.
#include <cstdint>
#include <string>

#include "pc/hardware/dos_error.h"

namespace retroview {

enum class ErrorSite : uint32_t {
  // 0001: the RGB file reader
  image_open = 0x0001'0010,           // OpenImageFile, strict form
  image_header_width = 0x0001'0020,   // ReadImageHeader, the width
  image_header_height = 0x0001'0024,  // ReadImageHeader, the height
  image_row = 0x0001'0030,            // ReadImageRow
  image_close = 0x0001'0040,          // CloseImageFile
  // 0002: the colour cube
  cube_alloc = 0x0002'0010,  // AllocColorCube
};

// Stops the program with the error (a ProgramStop of kind run_error).
[[noreturn]] void RaiseRunError(DosError error, ErrorSite site);

// "Runtime error 100 at 0001:0030."
std::string RunErrorLine(DosError error, ErrorSite site);

}  // namespace retroview
