#pragma once
// Whether a picture is a screen of the period, and so has that screen's 4:3
// shape whatever its pixel count: a capture of a DOS screen, a PCX of the
// time, retroview's own screens. Such a picture is shown pixel for pixel in
// a mode of its screen and fitted as the 4:3 picture it is in any other.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "format/screens.h"
#include "io/option_parser.h"
#include "picture/picture.h"
#include "picture/rows.h"

namespace retroview {

// --pixels: how the shape of a picture's pixels is taken.
enum class PixelRule : uint8_t {
  automatic,  // a screen where the picture says it is one, else as stored
  square,     // every pixel square, whatever the file says (a photo of a screen's size)
  screen,     // every picture a screen: its 4:3 shape whatever its size
};

// The words of --pixels, retroview's and rgbconv's alike.
inline constexpr std::array<SettingWord<PixelRule>, 3> kPixelWords = {
    {{"auto", PixelRule::automatic}, {"square", PixelRule::square}, {"screen", PixelRule::screen}}};

// Whether some screen of the table has this size.
bool IsScreenSize(PictureSize size);

// A pixel's width and height in proportion on a screen of this size filling
// the 4:3 tube (VGA 320x200: 5 wide, 6 tall).
PictureSize ScreenPixelShape(PictureSize size);

// The shape of a pixel the fit takes for a picture of `size` (upright) whose
// file says its pixels are `stored` (1:1 where it says nothing). By the
// automatic rule a picture is a screen when it has a screen's size, or when
// its stored pixel shape makes it 4:3 within 1 % (the GIF's aspect byte
// cannot say 5:6 exactly); any other keeps its stored shape.
PictureSize TakenPixelShape(PictureSize size, PictureSize stored, PixelRule rule);

// The block sizes by which a picture of `size` could be a screen enlarged in
// whole-number blocks (as `--scale` writes it): every bx x by for which the
// size is a screen's times (bx, by), the coarsest first; none for a screen's
// own size, or where the rule takes pixels as square.
std::vector<BlockFactors> BlockCandidates(PictureSize size, PixelRule rule);

// Looks at the rows as they come for blocks of one colour each, for each of
// `candidates`, and keeps each candidate's screen (one pixel of every
// block). Throws NoBlocks from Row as soon as no candidate holds any more,
// so that a photo is given up on within its first rows.
class BlockReducer : public RowSink {
 public:
  struct NoBlocks {};
  BlockReducer(PictureSize size, std::vector<BlockFactors> candidates);
  void Row(const uint8_t* rgb) override;
  // The screens of the blocks that held for every row, once all rows came,
  // the coarsest first.
  std::vector<Picture> Screens() &&;

 private:
  struct Candidate {
    BlockFactors blocks;
    bool holds = true;
    std::vector<uint8_t> first_row;  // of the block row being read
    Picture screen;
  };
  PictureSize size_;
  std::vector<Candidate> candidates_;
  int y_ = 0;
};

}  // namespace retroview
