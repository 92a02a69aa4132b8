/*
 * Reads an RGB picture front to back through one DosFile: open, header, one row per call, close.
 * The header must come before the rows, since its width sets how many bytes each row takes.
 * Failures go to RaiseRunError or StopProgram, not into a return value.
 */
#include "image/rgb_file.h"

#include "pc/hardware/program_end.h"
#include "pc/hardware/run_error.h"
#include "pc/machine.h"

namespace retroview {
namespace {

void ReadOrStop(Pc& pc, ImageInput& image, uint8_t* data, size_t size, ErrorSite site) {
  if (const DosError error = DosReadExact(pc.console, image.file, data, size); error != DosError::none)
    RaiseRunError(error, site);
}

int16_t ReadInt16(Pc& pc, ImageInput& image, ErrorSite site) {
  uint8_t bytes[2];
  ReadOrStop(pc, image, bytes, 2, site);
  // Low byte first: 0x40 0x01 gives 320, while 0xFF 0xFF gives -1, which as a width means no
  // pixels.
  return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

}  // namespace

void OpenImageFile(ImageInput& image, OpenForm form) {
  if (image.bytes != nullptr) {
    OpenMemoryFile(image.bytes, image.file);
    return;
  }
  const DosError error = DosOpenForReading(image.ImageFile, image.file);
  if (error == DosError::none) return;
  if (form == OpenForm::strict) RaiseRunError(error, ErrorSite::image_open);
  StopProgram({ProgramEnd::Kind::open_failed, error, {}, {}});
}

void ReadImageHeader(Pc& pc, ImageInput& image) {
  image.ImageWidth = ReadInt16(pc, image, ErrorSite::image_header_width);
  image.ImageHeight = ReadInt16(pc, image, ErrorSite::image_header_height);
}

void ReadImageRow(Pc& pc, ImageInput& image) {
  const size_t size = 3 * static_cast<size_t>(PixelsPerRow(image.ImageWidth));
  // A width of zero or less consumes nothing from the file and leaves image.row as it was.
  if (size == 0) return;
  if (const DosError error = DosReadInPlace(pc.console, image.file, size, image.RowBuffer.data(), image.row);
      error != DosError::none)
    RaiseRunError(error, ErrorSite::image_row);
}

void CloseImageFile(ImageInput& image) {
  if (const DosError error = DosClose(image.file); error != DosError::none)
    RaiseRunError(error, ErrorSite::image_close);
}

}  // namespace retroview
