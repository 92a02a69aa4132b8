#pragma once
// Brightness, contrast, saturation and gamma, applied to a picture before it
// reaches the screen, each given so that 100 (1 for gamma) changes nothing:
//
//   gamma g       v := v^(1/g) on the stored value v (0..1): above 1 lightens
//                 the middle tones, below 1 darkens them; black and white stay
//   brightness b  v := v * b / 100
//   contrast c    v := (v - 1/2) * c / 100 + 1/2: steeper or flatter about the
//                 middle grey
//   saturation s  in linear light, each channel := Y + (channel - Y) * s / 100,
//                 Y the pixel's luminance: 0 gives grey of the same
//                 luminance, above 100 stronger colours
//
// in this order, each result held to 0..1, the last rounded to the nearest
// byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "picture/rows.h"

namespace retroview {

struct Adjustments {
  int brightness = 100;  // percent
  int contrast = 100;
  int saturation = 100;
  int gamma = 100;  // percent of 1: 150 is a gamma of 1.5
  bool Identity() const { return brightness == 100 && contrast == 100 && saturation == 100 && gamma == 100; }
  friend bool operator==(const Adjustments&, const Adjustments&) = default;
};

// The highest percentage an adjustment takes; 0 is the lowest (gamma: 10).
inline constexpr int kMaxAdjustment = 400;
inline constexpr int kMinGamma = 10;

// The adjustments worked out for every byte value once.
struct AdjustTables {
  bool identity = true;
  bool saturates = false;
  double saturation = 1;
  std::array<uint8_t, 256> tone{};   // gamma, brightness, contrast
  std::array<double, 256> linear{};  // the tone's result in linear light
};

AdjustTables MakeAdjustTables(const Adjustments& adjustments);
void AdjustPixels(const AdjustTables& tables, uint8_t* rgb, size_t num_pixels);

// Hands every row on adjusted.
class Adjuster : public RowSink {
 public:
  Adjuster(const Adjustments& adjustments, int width_px, RowSink& next);
  void Row(const uint8_t* rgb) override;

 private:
  AdjustTables tables_;
  std::vector<uint8_t> row_;
  RowSink& next_;
};

}  // namespace retroview
