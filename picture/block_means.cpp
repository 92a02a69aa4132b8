/*
 * Sums each channel per block column, one block row at a time. When Add reaches a later block row,
 * HandOnUpTo divides the sums, passes the row on and zeroes them for reuse. Finish must follow the
 * last Add, or the block row still being gathered never reaches the sink.
 */
#include "picture/block_means.h"

#include <algorithm>
#include <cstring>

#include "format/rgb_header.h"
#include "picture/decode.h"

namespace retroview {

BlockMeans::BlockMeans(PictureSize full, int denominator, RowSink& sink)
    : full_(full),
      reduced_{ReducedSide(full.width_px, denominator), ReducedSide(full.height_px, denominator)},
      denominator_(denominator),
      sink_(sink),
      sums_(3 * size_t(reduced_.width_px), 0),
      row_(RgbPixelBytes(reduced_.width_px, 1), 0) {}

void BlockMeans::Add(int y, int left, int right, const uint8_t* rgb) {
  HandOnUpTo(y / denominator_);
  gathering_ = true;
  for (int x = left; x < right; ++x) {
    uint64_t* sum = &sums_[3 * size_t(x / denominator_)];
    const uint8_t* pixel = &rgb[3 * size_t(x - left)];
    sum[0] += pixel[0];
    sum[1] += pixel[1];
    sum[2] += pixel[2];
  }
}

void BlockMeans::Finish() { HandOnUpTo(reduced_.height_px); }

void BlockMeans::HandOnUpTo(int block_row) {
  for (; next_ < block_row; ++next_) {
    if (!gathering_) {
      std::fill(row_.begin(), row_.end(), 0);
    } else {
      // The last block row may be shorter: 20 rows in blocks of 8 leave 4 for block row 2.
      const uint64_t rows = uint64_t(std::min(denominator_, full_.height_px - next_ * denominator_));
      for (int column = 0; column < reduced_.width_px; ++column) {
        const uint64_t pixels = rows * uint64_t(std::min(denominator_, full_.width_px - column * denominator_));
        for (size_t c = 0; c < 3; ++c) {
          uint64_t& sum = sums_[3 * size_t(column) + c];
          // Adding half the divisor rounds to nearest: 10 over 4 pixels gives 12 / 4 = 3. Pixels
          // never added count as black.
          row_[3 * size_t(column) + c] = uint8_t((sum + pixels / 2) / pixels);
          sum = 0;
        }
      }
      gathering_ = false;
    }
    sink_.Row(row_.data());
  }
}

}  // namespace retroview
