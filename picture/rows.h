#pragma once
// A picture passed on row by row, top first, three bytes (red, green, blue)
// a pixel: from a decoder through scaling and padding into an encoder, so
// that no stage needs the whole picture unless its work does.
#include <cstdint>

#include "picture/picture.h"

namespace retroview {

struct RowSink {
  virtual ~RowSink() = default;
  virtual void Row(const uint8_t* rgb) = 0;
};

// The end of a pipeline: told the size before the first row, and finished
// after the last.
struct PictureOutput : RowSink {
  virtual void Start(PictureSize size) = 0;
  virtual void Finish() {}
};

// Keeps the rows as a whole picture, for the work that needs it at once.
struct PictureCollector : RowSink {
  explicit PictureCollector(PictureSize size);
  void Row(const uint8_t* rgb) override;
  Picture picture;
};

// Hands every row of the picture to `sink`.
void ReplayRows(const Picture& picture, RowSink& sink);

}  // namespace retroview
