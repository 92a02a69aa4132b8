#pragma once
// The RGB file: a signed 16-bit little-endian width and height, then the
// rows top first, each pixel red, green, blue. Read one row at a time, in
// one exact read a row; no road keeps more than one row.
#include <array>
#include <cstdint>
#include <string>

#include "pc/hardware/dos_files.h"

namespace retroview {

struct Pc;

// Any stored width 0..32767 fits: the row buffer holds the widest row the
// format can describe, so nothing is ever written past it.
inline constexpr size_t kRowBufferBytes = 3 * 32767;
// The prompt keeps this many characters of the name.
inline constexpr size_t kMaxFileNameChars = 65;

// Where the picture comes from: the DOS file named ImageFile, opened through
// the machine as the dialogue opens it (the empty name is the console's
// input), or, when `bytes` is set, an RGB file already in memory (ImageFile
// then only names it).
struct ImageInput {
  std::string ImageFile;  // the name as typed
  MemoryFile bytes;
  DosFile file;
  int16_t ImageWidth = 0;
  int16_t ImageHeight = 0;
  // One byte of slack after the widest row, so that a pixel can be read as
  // one 32-bit word.
  std::array<uint8_t, kRowBufferBytes + 1> RowBuffer{};
  // The bytes of the row last read: RowBuffer's, or where the file's buffer
  // already holds them.
  const uint8_t* row = RowBuffer.data();
};

enum class OpenForm {
  reporting,  // first open of a road: a failure stops the program as open_failed
  strict,     // second open of a palette road: a failure is a run-time error
};

void OpenImageFile(ImageInput& image, OpenForm form);
void ReadImageHeader(Pc& pc, ImageInput& image);
void ReadImageRow(Pc& pc, ImageInput& image);
void CloseImageFile(ImageInput& image);

// How many rows the row loops visit: the last index is height - 1 in 16-bit
// arithmetic, so 0 and negative heights give none, and -32768 wraps to
// 32768 rows.
constexpr int RowCount(int16_t height) { return static_cast<int16_t>(height - 1) + 1; }

// How many pixels a row holds: a negative width gives rows of no pixels.
constexpr int PixelsPerRow(int16_t width) { return width > 0 ? width : 0; }

}  // namespace retroview
