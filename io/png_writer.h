#pragma once
// Writing a PNG through libpng, row by row, into whatever takes the bytes:
// the screenshot and rgbconv's PNG output. libpng reports errors by longjmp;
// that stays inside these functions, whose callers see plain results, and
// libpng's own header stays inside png_writer.cpp.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "format/screens.h"

namespace retroview {

struct PngLayout {
  uint32_t width_px = 0;
  uint32_t height_px = 0;
  int bit_depth = 8;
  enum class Colors { rgb, palette };
  Colors colors = Colors::rgb;
  std::vector<std::array<uint8_t, 3>> palette;  // for Colors::palette
  std::optional<PixelAspect> pixel_aspect;      // a pHYs chunk, unit unknown
};

// Takes the encoded bytes; false stops the writing (the sink knows why).
using PngByteSink = std::function<bool(const uint8_t* data, size_t size)>;

// One PNG being written. It stays where it is made: libpng holds its address.
struct PngWriting {
  explicit PngWriting(PngByteSink byte_sink) : sink(std::move(byte_sink)) {}
  PngWriting(const PngWriting&) = delete;
  PngWriting& operator=(const PngWriting&) = delete;
  ~PngWriting();

  PngByteSink sink;
  struct Libpng;  // libpng's write and info structures, made by StartPng
  Libpng* libpng = nullptr;
  bool sink_failed = false;  // the sink refused bytes
  char message[200] = "";    // otherwise libpng's reason
};

// Each returns false once the writing has failed: either `sink_failed`, or
// libpng's reason in `message`.
[[nodiscard]] bool StartPng(PngWriting& writing, const PngLayout& layout);
// One row, packed as the layout's colour type and depth lay it out.
[[nodiscard]] bool WritePngRow(PngWriting& writing, const uint8_t* row);
[[nodiscard]] bool FinishPng(PngWriting& writing);

}  // namespace retroview
