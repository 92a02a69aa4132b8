#pragma once
// A picture's own colours, where it has no more of them than the palette
// holds: each is given the adapter colour nearest to it (the very colour
// where the adapter shows it), one palette entry for each colour shown, and
// every pixel is drawn in its colour's entry, undithered. A capture of a DOS
// screen or retroview's own screen comes out as it was; a picture of a few
// flat colours keeps them flat. Tried before the palette is chosen for the
// picture; a picture of more colours goes on to that choice.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/palette/picked_palette.h"

namespace retroview {

// Colours as 0xRRGGBB, each with a number: a small open-addressing table.
class ColorNumbers {
 public:
  // The number of the colour, or -1.
  int Find(uint32_t rgb) const;
  // Gives the colour the next number unless it has one; false once it holds
  // `limit` colours and this is another.
  bool Add(uint32_t rgb, int limit);
  // Gives the colour `number` unless it has one already.
  void Put(uint32_t rgb, int number);
  const std::vector<uint32_t>& Colors() const { return colors_; }  // in the order of their numbers

 private:
  static constexpr size_t kSlots = 1024;  // four times the most colours a palette holds
  std::array<uint32_t, kSlots> keys_{};   // colour + 1; 0 for an empty slot
  std::array<int16_t, kSlots> numbers_{};
  std::vector<uint32_t> colors_;
};

// The picture's distinct colours in the order met, counted until there are
// more than `limit`.
class DistinctColors {
 public:
  explicit DistinctColors(int limit) : limit_(limit) {}
  void CountRow(const uint8_t* rgb, int num_pixels);
  bool TooMany() const { return too_many_; }
  const std::vector<uint32_t>& Colors() const { return seen_.Colors(); }

 private:
  int limit_;
  bool too_many_ = false;
  ColorNumbers seen_;
  uint32_t last_ = 0xFFFFFFFF;  // the colour of the pixel before, which most pixels repeat
};

struct ExactPalette {
  PickedPalette picked;
  ColorNumbers entry_of;  // the picture's colour to its palette entry
};

// The adapter colour nearest to `rgb`, in the palette's own terms: 6-bit DAC
// levels, or the 6-bit EGA colour value (as 0x0000VV).
std::array<uint8_t, 3> NearestDacColor(uint32_t rgb);
uint8_t NearestEgaColor(uint32_t rgb);

// The palette of a picture of no more than `entries` colours, or nothing
// where it has more. Where the picture is an indexed one whose colour
// numbers (`numbers`, its palette in order) the palette can hold as they
// are (every colour of the picture is one of them, numbered below
// `entries`), entry n is the picture's colour n; otherwise the entries
// follow the order the colours were met, colours that come out alike
// sharing one.
std::optional<ExactPalette> MakeExactPalette(const DistinctColors& colors, PaletteSpace space, int entries,
                                             std::span<const uint32_t> numbers);

// A fixed palette's counterpart: each colour of a picture of no more than
// `screen.size()` colours given the number of the screen colour nearest to
// it, by squared distance in 8-bit RGB as the adapters' own levels are
// rounded to (a tie goes to the lower number); nothing where it has more.
std::optional<ColorNumbers> NearestScreenNumbers(const DistinctColors& colors, std::span<const uint32_t> screen);

// Holds no colour twice: an entry of a colour an earlier entry has is
// dropped and those after it moved up, so that none of the adapter's
// entries is wasted on a colour it has already.
void DropRepeatedEntries(PickedPalette& palette, PaletteSpace space);

}  // namespace retroview
