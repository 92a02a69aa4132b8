#include "picture/resample.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "format/rgb_header.h"
#include "render/area_average.h"
#include "render/srgb.h"

namespace retroview {
namespace {

// The area average's whole weights, as doubles too for the scaling that
// mixes them with bilinear ones.
AxisPlan PlanAreaAxis(int source_px, int output_px) {
  AxisPlan plan;
  plan.divisor = source_px;
  plan.whole = true;
  plan.taps.resize(size_t(output_px));
  const std::vector<AreaTaps> area = PlanAreaAverage(source_px, output_px);
  for (size_t i = 0; i < area.size(); ++i) {
    Taps& taps = plan.taps[i];
    taps.first = area[i].first;
    taps.whole_weights = area[i].weights;
    taps.weights.assign(taps.whole_weights.begin(), taps.whole_weights.end());
  }
  return plan;
}

// Pixel centres line up: output pixel i samples the source at
// (i + 0.5) * src / dst - 0.5, between its two nearest pixels; at the edges the
// edge pixel is repeated.
AxisPlan PlanBilinear(int source_px, int output_px) {
  AxisPlan plan;
  plan.taps.resize(size_t(output_px));
  for (int i = 0; i < output_px; ++i) {
    double position = (i + 0.5) * source_px / output_px - 0.5;
    position = std::clamp(position, 0.0, double(source_px - 1));
    Taps& taps = plan.taps[size_t(i)];
    taps.first = int(std::floor(position));
    const double fraction = position - taps.first;
    taps.weights.push_back(1 - fraction);
    if (taps.first + 1 < source_px) taps.weights.push_back(fraction);
  }
  return plan;
}

// A byte's linear light as a 16-bit number, and back: whole weights times
// these still sum within 32 bits, as a row's weights add up to the source's
// width, at most 65535 (65535 x 65535 < 2^32).
const std::array<uint16_t, 256>& LinearWordOfByte() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> words{};
    for (int v = 0; v < 256; ++v) {
      words[size_t(v)] = uint16_t(std::lround(SrgbDecode(v / 255.0) * 65535));
    }
    return words;
  }();
  return table;
}

// The nearest byte to a linear light given as a 16-bit number.
uint8_t NearestByte(size_t word) { return SrgbByteOfLinear(double(word) / 65535); }

// NearestByte of every word. The bytes rise with the words, so each byte's
// first word is found by halving, some 4,000 powers instead of 65,536: a
// millisecond or two of every run that fits a picture.
const std::array<uint8_t, 65536>& ByteOfLinearWord() {
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> bytes{};
    size_t first = 0;  // the first word of `byte`
    for (int byte = 0; byte < 255; ++byte) {
      size_t low = first, high = bytes.size();  // the first word above `byte` is in [low, high]
      while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (NearestByte(middle) > byte)
          high = middle;
        else
          low = middle + 1;
      }
      std::fill(bytes.begin() + std::ptrdiff_t(first), bytes.begin() + std::ptrdiff_t(low), uint8_t(byte));
      first = low;
    }
    std::fill(bytes.begin() + std::ptrdiff_t(first), bytes.end(), uint8_t(255));
    return bytes;
  }();
  return table;
}

int LastTap(const Taps& taps) { return taps.first + int(taps.weights.size()) - 1; }

void AddWeighted(std::vector<double>& sums, double weight, const std::vector<double>& row) {
  for (size_t i = 0; i < sums.size(); ++i) sums[i] += weight * row[i];
}

}  // namespace

AxisPlan PlanAxis(int source_px, int output_px) {
  return output_px <= source_px ? PlanAreaAxis(source_px, output_px) : PlanBilinear(source_px, output_px);
}

void SamplesInLight(FitLight light, const uint8_t* rgb, size_t samples, uint16_t* values) {
  if (light == FitLight::srgb) {
    for (size_t i = 0; i < samples; ++i) values[i] = rgb[i];
    return;
  }
  const std::array<uint16_t, 256>& word = LinearWordOfByte();
  for (size_t i = 0; i < samples; ++i) values[i] = word[rgb[i]];
}

Resampler::Resampler(PictureSize source, PictureSize output, RowSink& next, FitLight light)
    : source_(source),
      across_(PlanAxis(source.width_px, output.width_px)),
      down_(PlanAxis(source.height_px, output.height_px)),
      shrinking_down_(output.height_px <= source.height_px),
      light_(light),
      next_(next),
      out_row_(RgbPixelBytes(output.width_px, 1)) {
  // A weight down is at most the source's height, and the weights of an
  // output row add up to it: up to 65535 rows, each weight fits 16 bits and
  // the sums down a column 32 (65535 x 65535 < 2^32).
  area_ = across_.whole && down_.whole && source.height_px <= 65535;
  if (!area_) return;
  for (const Taps& taps : across_.taps) {
    across_first_.push_back(uint32_t(taps.first));
    across_weights_.insert(across_weights_.end(), taps.whole_weights.begin(), taps.whole_weights.end());
    across_end_.push_back(uint32_t(across_weights_.size()));
  }
  const size_t samples = RgbPixelBytes(source.width_px, 1);
  for (std::vector<uint32_t>& sums : column_sums_) sums.assign(samples, 0);
  values_.resize(samples);
  totals_.resize(RgbPixelBytes(output.width_px, 1));
}

// One source row scaled across: red, green, blue sums for every output column.
std::vector<double> Resampler::ScaleAcross(const uint8_t* pixels) const {
  std::vector<double> row(across_.taps.size() * 3, 0.0);
  if (light_ == FitLight::linear) {
    const std::array<uint16_t, 256>& word = LinearWordOfByte();
    for (size_t x = 0; x < across_.taps.size(); ++x) {
      const Taps& taps = across_.taps[x];
      const uint8_t* pixel = pixels + size_t(taps.first) * 3;
      if (across_.whole) {
        uint32_t red = 0, green = 0, blue = 0;
        for (const uint32_t weight : taps.whole_weights) {
          red += weight * word[pixel[0]];
          green += weight * word[pixel[1]];
          blue += weight * word[pixel[2]];
          pixel += 3;
        }
        row[x * 3] = red;
        row[x * 3 + 1] = green;
        row[x * 3 + 2] = blue;
        continue;
      }
      for (size_t k = 0; k < taps.weights.size(); ++k, pixel += 3)
        for (size_t c = 0; c < 3; ++c) row[x * 3 + c] += taps.weights[k] * word[pixel[c]];
    }
    return row;
  }
  if (across_.whole) {
    // Whole weights times bytes, summed: the very sums the doubles below give
    // (every one a whole number far below 2^53), in a fraction of the time.
    // A row's sum is at most 255 times the source's width: 32 bits hold it.
    for (size_t x = 0; x < across_.taps.size(); ++x) {
      const Taps& taps = across_.taps[x];
      const uint8_t* pixel = pixels + size_t(taps.first) * 3;
      uint32_t red = 0, green = 0, blue = 0;
      for (const uint32_t weight : taps.whole_weights) {
        red += weight * pixel[0];
        green += weight * pixel[1];
        blue += weight * pixel[2];
        pixel += 3;
      }
      row[x * 3] = red;
      row[x * 3 + 1] = green;
      row[x * 3 + 2] = blue;
    }
    return row;
  }
  for (size_t x = 0; x < across_.taps.size(); ++x) {
    const Taps& taps = across_.taps[x];
    for (size_t k = 0; k < taps.weights.size(); ++k) {
      const uint8_t* pixel = pixels + (size_t(taps.first) + k) * 3;
      for (size_t c = 0; c < 3; ++c) row[x * 3 + c] += taps.weights[k] * pixel[c];
    }
  }
  return row;
}

void Resampler::Emit(const std::vector<double>& sums) {
  const double divisor = across_.divisor * down_.divisor;
  if (light_ == FitLight::linear) {
    const std::array<uint8_t, 65536>& byte = ByteOfLinearWord();
    for (size_t i = 0; i < sums.size(); ++i)
      out_row_[i] = byte[size_t(std::clamp(std::floor(sums[i] / divisor + 0.5), 0.0, 65535.0))];
    next_.Row(out_row_.data());
    ++output_y_;
    return;
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    const double value = std::floor(sums[i] / divisor + 0.5);
    out_row_[i] = uint8_t(std::clamp(value, 0.0, 255.0));
  }
  next_.Row(out_row_.data());
  ++output_y_;
}

namespace {

// sums += weight * values, sample by sample: one weight for the whole row,
// which the compiler makes a few wide multiplications; eight at a time where
// the processor has AVX2, chosen when the program is loaded.
#if defined(__x86_64__) && defined(__ELF__) && !defined(__EMSCRIPTEN__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddWeightedRow(uint32_t* __restrict sums, uint16_t weight, const uint16_t* __restrict values, size_t samples) {
  for (size_t i = 0; i < samples; ++i) sums[i] += uint32_t(weight) * uint32_t(values[i]);
}

}  // namespace

void Resampler::LightRow(const uint16_t* values) {
  const int y = source_y_++;
  const int output_rows = int(down_.taps.size());
  // A source row lies in at most two output rows: the one begun, and the
  // next where their border falls inside it.
  for (int k = 0; k < 2 && output_y_ + k < output_rows; ++k) {
    const Taps& taps = down_.taps[size_t(output_y_ + k)];
    if (y < taps.first || y > LastTap(taps)) continue;
    AddWeightedRow(column_sums_[size_t(k)].data(), uint16_t(taps.whole_weights[size_t(y - taps.first)]), values,
                   column_sums_[size_t(k)].size());
  }
  while (output_y_ < output_rows && LastTap(down_.taps[size_t(output_y_)]) <= y) {
    EmitArea();
    std::swap(column_sums_[0], column_sums_[1]);
    std::fill(column_sums_[1].begin(), column_sums_[1].end(), 0u);
  }
}

// The output row from the sums down the columns: each output pixel's whole
// sum of weight times sample, divided by the weights' sum and rounded half
// up, the very value the sums in doubles give.
void Resampler::EmitArea() {
  // Plain pointers: the bytes written below could alias the vectors'
  // insides, which the compiler would otherwise load again for every byte.
  const uint32_t* sums = column_sums_[0].data();
  const uint32_t* first = across_first_.data();
  const uint32_t* end = across_end_.data();
  const uint32_t* weights = across_weights_.data();
  int64_t* totals = totals_.data();
  const size_t columns = across_first_.size(), samples = totals_.size();
  for (size_t x = 0, k = 0; x < columns; ++x) {
    const uint32_t* column = sums + size_t(first[x]) * 3;
    uint64_t red = 0, green = 0, blue = 0;
    for (; k < end[x]; ++k, column += 3) {
      const uint64_t weight = weights[k];
      red += weight * column[0];
      green += weight * column[1];
      blue += weight * column[2];
    }
    // Below 2^47 (65535 times the source's area), so signed as well.
    totals[x * 3] = int64_t(red);
    totals[x * 3 + 1] = int64_t(green);
    totals[x * 3 + 2] = int64_t(blue);
  }
  // round(total / divisor), halves up: the quotient from the reciprocal, put
  // right where it is one off.
  const int64_t divisor = int64_t(across_.divisor) * int64_t(down_.divisor);
  const double reciprocal = 1.0 / double(divisor);
  for (size_t i = 0; i < samples; ++i) {
    const int64_t twice = 2 * totals[i] + divisor;
    auto value = int64_t(double(totals[i]) * reciprocal + 0.5);
    if (value * 2 * divisor > twice) --value;
    if ((value + 1) * 2 * divisor <= twice) ++value;
    totals[i] = value;
  }
  uint8_t* out = out_row_.data();
  if (light_ == FitLight::linear) {
    const uint8_t* byte = ByteOfLinearWord().data();
    for (size_t i = 0; i < samples; ++i) out[i] = byte[totals[i]];
  } else {
    for (size_t i = 0; i < samples; ++i) out[i] = uint8_t(totals[i]);
  }
  next_.Row(out_row_.data());
  ++output_y_;
}

void Resampler::Row(const uint8_t* rgb) {
  if (area_) {
    SamplesInLight(light_, rgb, values_.size(), values_.data());
    LightRow(values_.data());
    return;
  }
  const int y = source_y_++;
  const int output_rows = int(down_.taps.size());
  if (output_y_ >= output_rows || y < down_.taps[size_t(output_y_)].first) return;  // no output row needs it
  const std::vector<double> scaled = ScaleAcross(rgb);
  if (shrinking_down_) {
    // The row counts, with its weight, in every output row it overlaps; an
    // output row is done with its last source row.
    for (int i = output_y_; i < output_rows && down_.taps[size_t(i)].first <= y; ++i) {
      const Taps& taps = down_.taps[size_t(i)];
      if (y > LastTap(taps)) continue;
      if (pending_.empty() || pending_.back().y < i) pending_.push_back({i, std::vector<double>(scaled.size(), 0.0)});
      AddWeighted(std::find_if(pending_.begin(), pending_.end(), [i](const PendingRow& p) { return p.y == i; })->sums,
                  taps.weights[size_t(y - taps.first)], scaled);
    }
    while (!pending_.empty() && LastTap(down_.taps[size_t(pending_.front().y)]) <= y) {
      Emit(pending_.front().sums);
      pending_.pop_front();
    }
    return;
  }
  // Enlarging: each output row mixes at most two neighbouring source rows.
  if (kept_.empty()) kept_first_ = y;
  kept_.push_back(scaled);
  std::vector<double> sums(scaled.size());
  while (output_y_ < output_rows && LastTap(down_.taps[size_t(output_y_)]) <= y) {
    const Taps& taps = down_.taps[size_t(output_y_)];
    std::fill(sums.begin(), sums.end(), 0.0);
    for (size_t k = 0; k < taps.weights.size(); ++k)
      AddWeighted(sums, taps.weights[k], kept_[size_t(taps.first + int(k) - kept_first_)]);
    Emit(sums);
  }
  const int still_needed = output_y_ < output_rows ? down_.taps[size_t(output_y_)].first : y + 1;
  while (!kept_.empty() && kept_first_ < still_needed) {
    kept_.pop_front();
    ++kept_first_;
  }
}

}  // namespace retroview
