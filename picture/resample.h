#pragma once
// Scaling a picture as its rows come: each axis on its own, shrinking by the
// area average of the source pixels an output pixel covers, enlarging
// bilinearly. Memory stays at a few rows: a shrinking row is added into the
// at most two output rows it covers and forgotten, an enlarging one kept
// while an output row still needs it.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "io/option_parser.h"
#include "picture/rows.h"

namespace retroview {

// The source pixels one output pixel is made of along one axis: weights for
// source pixels first, first + 1, ..., and the sum all the weights share.
struct Taps {
  int first = 0;
  std::vector<double> weights;
  std::vector<uint32_t> whole_weights;  // the same weights, where all are whole numbers
};

struct AxisPlan {
  std::vector<Taps> taps;  // one per output pixel
  double divisor = 1;
  bool whole = false;  // every weight a whole number (an area average)
};

// The light the averages are taken in. Pixels mix on the eye as light
// does, so a shrunk picture keeps its brightness only when its sRGB values
// are averaged as linear light: averaged as they are stored, a fine pattern
// of white on black comes out darker than the eye sees it, and so does fine
// bright detail in a photo shrunk by a large factor.
enum class FitLight : uint8_t { linear, srgb };

// The words of --fit-light, retroview's and rgbconv's alike.
inline constexpr std::array<SettingWord<FitLight>, 2> kFitLightWords = {
    {{"linear", FitLight::linear}, {"srgb", FitLight::srgb}}};

// Area average when the axis shrinks or keeps its size, bilinear when it grows.
AxisPlan PlanAxis(int source_px, int output_px);

// A row's samples as the values that are averaged: linear light as 16-bit
// words, or the stored bytes as they are. Made once where several scalings
// take the same row.
void SamplesInLight(FitLight light, const uint8_t* rgb, size_t samples, uint16_t* values);

// Takes the source's rows and hands the scaled rows on to `next`. Both sizes
// at least 1x1.
class Resampler : public RowSink {
 public:
  Resampler(PictureSize source, PictureSize output, RowSink& next, FitLight light = FitLight::srgb);
  void Row(const uint8_t* rgb) override;

  // Shrinking both ways (or keeping a side) the rows can be given as their
  // samples in the light (SamplesInLight) instead, to LightRow.
  bool TakesLightRows() const { return area_; }
  FitLight Light() const { return light_; }
  void LightRow(const uint16_t* values);

 private:
  void EmitArea();

  struct PendingRow {
    int y;
    std::vector<double> sums;  // red, green, blue for every output column
  };

  std::vector<double> ScaleAcross(const uint8_t* rgb) const;
  void Emit(const std::vector<double>& sums);

  PictureSize source_;
  AxisPlan across_, down_;
  bool shrinking_down_;
  FitLight light_;
  RowSink& next_;
  int source_y_ = 0;                      // the row Row takes next
  int output_y_ = 0;                      // the output row due next
  std::deque<PendingRow> pending_;        // shrinking: sums of the output rows begun
  std::deque<std::vector<double>> kept_;  // enlarging: scaled source rows still needed
  int kept_first_ = 0;                    // the source row of kept_.front()
  std::vector<uint8_t> out_row_;

  // Shrinking both ways: every weight a whole number, the sums whole numbers
  // too, taken down the columns first (a row at a time, the same weight for
  // the whole row) and across once an output row is complete.
  bool area_ = false;
  std::vector<uint32_t> across_first_;                // per output column: its first source column
  std::vector<uint32_t> across_end_;                  // and the end of its weights in across_weights_
  std::vector<uint32_t> across_weights_;              // all columns' weights, one after the other
  std::array<std::vector<uint32_t>, 2> column_sums_;  // of output rows output_y_ and output_y_ + 1
  std::vector<uint16_t> values_;                      // a row's samples in the light
  std::vector<int64_t> totals_;                       // an output row's sums, then its values
};

}  // namespace retroview
