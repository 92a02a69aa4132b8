#pragma once
// A picture handed on at 1/n of its size both ways, each pixel the mean of
// the n x n block it stands for (the blocks at the right and bottom edges
// only as large as the picture leaves them), for a decoder whose picture is
// mostly black: only the parts of rows that hold something are added, and
// what no part covers costs a row of zeros a block row, not a pixel of the
// full size.

#include <cstdint>
#include <vector>

#include "picture/picture.h"
#include "picture/rows.h"

namespace retroview {

class BlockMeans {
 public:
  // `full`: the picture's size before the reduction to 1/`denominator`.
  BlockMeans(PictureSize full, int denominator, RowSink& sink);

  // The reduced picture's size: each side divided, rounded up.
  PictureSize Reduced() const { return reduced_; }

  // Pixels left to right - 1 of row y, `rgb` holding them from left on.
  // The parts of one block row come in any order; block rows in order, a
  // part of a later one handing on those before it.
  void Add(int y, int left, int right, const uint8_t* rgb);

  // Hands on every block row not handed on yet, to the picture's bottom.
  void Finish();

 private:
  void HandOnUpTo(int block_row);

  PictureSize full_, reduced_;
  int denominator_;
  RowSink& sink_;
  std::vector<uint64_t> sums_;  // the block row being gathered, three a block
  std::vector<uint8_t> row_;
  int next_ = 0;            // the block row to hand on next
  bool gathering_ = false;  // sums_ holds something of block row next_
};

}  // namespace retroview
