#pragma once
// The driver numbers of the graphics library, and the system's own codes
// beside them for the modes the library does not draw by itself: the pair a
// mode hands the display set-up is one of these and a mode number.
#include <cstdint>

namespace retroview {

inline constexpr int16_t kDetect = 0;
inline constexpr int16_t kCgaDriver = 1;
inline constexpr int16_t kMcgaDriver = 2;
inline constexpr int16_t kEgaDriver = 3;
inline constexpr int16_t kEga64Driver = 4;
inline constexpr int16_t kEgaMonoDriver = 5;
inline constexpr int16_t kHercMonoDriver = 7;
inline constexpr int16_t kVgaDriver = 9;

// The system's own codes: the popularity modes and the 256-colour mode.
inline constexpr int16_t Vga256Code = 19;
inline constexpr int16_t VgaPopularCode = 254;
inline constexpr int16_t EgaPopularCode = 255;

// A mode that the library's drivers do not set (the BIOS does).
inline constexpr int16_t kNoLibraryDriver = -1;

}  // namespace retroview
