/*
 * Decides what shape a picture's pixels have, and finds whether the picture is a screen enlarged
 * by whole blocks. The second question takes two steps: BlockCandidates lists the block factors
 * that the size alone allows, then BlockReducer tests them against the rows as they come, building
 * each candidate's reduced picture on the way. Its Screens is meant for after the last row, when
 * the surviving pictures are complete.
 */
#include "picture/screen_shape.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "format/rgb_header.h"

namespace retroview {
namespace {

// The largest block a screen is taken to be enlarged by: --scale 8 of the
// squarest factors (at most 6) and some room beyond.
constexpr int kMostBlockSide = 64;

// The two must not both be zero, as their divisor would be zero then.
PictureSize Reduced(long long width, long long height) {
  const long long divisor = std::gcd(width, height);
  return {int(width / divisor), int(height / divisor)};
}

// Within 1 % of 4:3: |3 w - 4 h| at most a hundredth of 4 h, all in integers.
bool NearlyFourByThree(long long width, long long height) {
  // 640x476 passes: 1920 against 1904 differ by 16, and 1600 <= 1904. 640x475 fails: the
  // difference is 20, and 2000 > 1900.
  const long long wide = 3 * width, tall = 4 * height;
  return 100 * (wide > tall ? wide - tall : tall - wide) <= tall;
}

bool Square(PictureSize shape) { return shape.width_px == shape.height_px; }

}  // namespace

bool IsScreenSize(PictureSize size) {
  return std::any_of(kScreens.begin(), kScreens.end(), [&](const ScreenFacts& screen) {
    return screen.width_px == size.width_px && screen.height_px == size.height_px;
  });
}

// 320x200 gives 800:960, reduced to 5:6, a pixel taller than wide; 640x480 gives 1:1.
PictureSize ScreenPixelShape(PictureSize size) {
  // A pixel is 4 / W wide and 3 / H tall: in proportion 4H : 3W.
  return Reduced(4LL * size.height_px, 3LL * size.width_px);
}

PictureSize TakenPixelShape(PictureSize size, PictureSize stored, PixelRule rule) {
  // Checked before the rule, so even `square` gives the stored shape back for an empty size, and
  // no zero reaches Reduced.
  if (size.width_px <= 0 || size.height_px <= 0) return stored;
  switch (rule) {
    case PixelRule::square:
      return {1, 1};
    case PixelRule::screen:
      return ScreenPixelShape(size);
    case PixelRule::automatic:
      break;
  }
  if (IsScreenSize(size)) return ScreenPixelShape(size);
  // A stored shape that brings the picture close to 4:3 is replaced by the exact one: 1280x800
  // stored as 83:100 shows as 106240 by 80000, within 1 %, and becomes 5:6. A square stored shape
  // is kept.
  if (!Square(stored) && NearlyFourByThree(static_cast<long long>(size.width_px) * stored.width_px,
                                           static_cast<long long>(size.height_px) * stored.height_px))
    return ScreenPixelShape(size);
  return stored;
}

std::vector<BlockFactors> BlockCandidates(PictureSize size, PixelRule rule) {
  std::vector<BlockFactors> candidates;
  if (rule == PixelRule::square || size.width_px <= 0 || size.height_px <= 0 || IsScreenSize(size)) return candidates;
  for (const ScreenFacts& screen : kScreens) {
    if (size.width_px % screen.width_px != 0 || size.height_px % screen.height_px != 0) continue;
    const BlockFactors blocks{size.width_px / screen.width_px, size.height_px / screen.height_px};
    if (blocks.x > kMostBlockSide || blocks.y > kMostBlockSide) continue;
    // Equal factors come only from screens of equal size, so one candidate serves them both.
    if (std::find(candidates.begin(), candidates.end(), blocks) == candidates.end()) candidates.push_back(blocks);
  }
  // Largest block area first: 4x4 goes before 2x4. Candidates of equal area come in no fixed
  // order.
  std::sort(candidates.begin(), candidates.end(),
            [](const BlockFactors& a, const BlockFactors& b) { return a.x * a.y > b.x * b.y; });
  return candidates;
}

BlockReducer::BlockReducer(PictureSize size, std::vector<BlockFactors> candidates) : size_(size) {
  for (const BlockFactors& blocks : candidates) {
    Candidate& candidate = candidates_.emplace_back();
    candidate.blocks = blocks;
    candidate.first_row.resize(RgbPixelBytes(size.width_px, 1));
    ReservePicture(candidate.screen, size.width_px / blocks.x, size.height_px / blocks.y);
  }
}

// A candidate that fails once is out for good. With blocks 4 rows high, rows 0, 4, 8 are checked
// for runs and reduced, and rows 1 to 3 must equal row 0 byte for byte.
void BlockReducer::Row(const uint8_t* rgb) {
  const size_t row_bytes = RgbPixelBytes(size_.width_px, 1);
  bool any = false;
  for (Candidate& candidate : candidates_) {
    if (!candidate.holds) continue;
    if (y_ % candidate.blocks.y == 0) {
      // The block row's first row: each run of blocks.x pixels one colour.
      const size_t block_bytes = RgbPixelBytes(candidate.blocks.x, 1);
      for (size_t at = 0; at < row_bytes && candidate.holds; at += block_bytes) {
        for (size_t k = 3; k < block_bytes; k += 3)
          if (std::memcmp(rgb + at, rgb + at + k, 3) != 0) candidate.holds = false;
        // The run's first pixel stands for the block. It is added even when the run has just
        // failed, which does no harm, as Screens leaves such a candidate out.
        candidate.screen.rgb.insert(candidate.screen.rgb.end(), rgb + at, rgb + at + 3);
      }
      std::memcpy(candidate.first_row.data(), rgb, row_bytes);
    } else if (std::memcmp(candidate.first_row.data(), rgb, row_bytes) != 0) {
      candidate.holds = false;
    }
    any = any || candidate.holds;
  }
  ++y_;
  // Ends the reading at the first row that leaves no candidate; an empty list throws at the first
  // row.
  if (!any) throw NoBlocks{};
}

// Moves the pictures out, so it is called on a reducer that is done with. Several can survive, as
// with a picture of one colour, and they keep the candidates' order.
std::vector<Picture> BlockReducer::Screens() && {
  std::vector<Picture> screens;
  for (Candidate& candidate : candidates_)
    if (candidate.holds) screens.push_back(std::move(candidate.screen));
  return screens;
}

}  // namespace retroview
