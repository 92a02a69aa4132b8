#pragma once
// Writing a picture as an RGB file or as a PNG, row by row as it comes.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

#include "picture/rows.h"

namespace retroview {

struct PngWriting;

enum class OutputFormat { kRgb, kPng };

// Takes the encoded bytes in order; throws to stop the encoding (a failed
// write), and the throw reaches the encoder's caller.
using ByteSink = std::function<void(const void* data, size_t size)>;

// The RGB file: its header at Start, then the rows as they are.
class RgbEncoder : public PictureOutput {
 public:
  explicit RgbEncoder(ByteSink sink) : sink_(std::move(sink)) {}
  void Start(PictureSize size) override;
  void Row(const uint8_t* rgb) override;

 private:
  ByteSink sink_;
  size_t row_bytes_ = 0;
};

// An 8-bit RGB PNG. Throws PictureError for a picture with no pixels, which
// PNG cannot hold, and for libpng's own complaints.
class PngEncoder : public PictureOutput {
 public:
  explicit PngEncoder(ByteSink sink);
  ~PngEncoder() override;
  void Start(PictureSize size) override;
  void Row(const uint8_t* rgb) override;
  void Finish() override;

 private:
  void ThrowIfFailed(bool written);

  ByteSink sink_;
  std::exception_ptr write_failure_;  // the sink's throw, carried past libpng
  std::unique_ptr<PngWriting> writing_;
};

}  // namespace retroview
