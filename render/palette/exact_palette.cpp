/*
 * Gives a picture with few distinct colours a palette entry for each of them, without averaging.
 * Rows go first through the counter, which gathers the distinct colours in a small open-addressed
 * hash table until a limit is passed. Once all rows are in, the gathered colours are either fitted
 * to the adapter's nearest colours, as a new palette with a colour-to-entry map, or matched to a
 * screen palette that already exists. Both give no result for an empty picture or one with too
 * many colours.
 */
#include "render/palette/exact_palette.h"

#include <algorithm>
#include <cstdlib>

#include "render/adapter_colors.h"
#include "render/palette/ega_color_value.h"
#include "render/palette/nearest_rgb.h"

namespace retroview {
namespace {

size_t SlotOf(uint32_t rgb) { return (rgb * 2654435761u) >> 22; }  // the top 10 bits of a Fibonacci hash

// The 6-bit level whose widened value is nearest to the 8-bit one (the
// lower on a tie).
uint8_t NearestDacLevel(uint8_t value) {
  // A widened level is four times the level plus 0..3, so only the neighbours of value / 4 can be
  // nearest. For 128 the levels 31, 32 and 33 widen to 125, 130 and 134, and 32 wins.
  uint8_t best = 0;
  for (int level = std::max(0, value / 4 - 1); level <= std::min(63, value / 4 + 1); ++level)
    if (std::abs(DacLevelTo8Bit(uint8_t(level)) - value) < std::abs(DacLevelTo8Bit(best) - value))
      best = uint8_t(level);
  return best;
}

// The EGA's four levels a channel are 0, 55h, AAh, FFh.
uint8_t NearestEgaLevel(uint8_t value) { return uint8_t((value + 42) / 85); }

uint8_t Channel(uint32_t rgb, int shift) { return uint8_t(rgb >> shift); }

}  // namespace

// Keys are stored as rgb + 1, so that 0 marks a free slot and black can still be a key. The probe
// stops only at a match or a free slot, so the table must never fill up.
int ColorNumbers::Find(uint32_t rgb) const {
  for (size_t slot = SlotOf(rgb);; slot = (slot + 1) % kSlots) {
    if (keys_[slot] == 0) return -1;
    if (keys_[slot] == rgb + 1) return numbers_[slot];
  }
}

// The limit is tested after the search: a colour already held succeeds even in a full set, and a
// refused one changes nothing.
bool ColorNumbers::Add(uint32_t rgb, int limit) {
  size_t slot = SlotOf(rgb);
  for (; keys_[slot] != 0; slot = (slot + 1) % kSlots)
    if (keys_[slot] == rgb + 1) return true;
  if (int(colors_.size()) >= limit) return false;
  keys_[slot] = rgb + 1;
  numbers_[slot] = int16_t(colors_.size());
  colors_.push_back(rgb);
  return true;
}

void ColorNumbers::Put(uint32_t rgb, int number) {
  size_t slot = SlotOf(rgb);
  for (; keys_[slot] != 0; slot = (slot + 1) % kSlots)
    if (keys_[slot] == rgb + 1) return;
  keys_[slot] = rgb + 1;
  numbers_[slot] = int16_t(number);
  colors_.push_back(rgb);
}

// Runs of one colour skip the hash look-up, and once the limit is passed the remaining rows are
// not examined.
void DistinctColors::CountRow(const uint8_t* rgb, int num_pixels) {
  for (int x = 0; x < num_pixels && !too_many_; ++x, rgb += 3) {
    const uint32_t color = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    if (color == last_) continue;
    last_ = color;
    too_many_ = !seen_.Add(color, limit_);
  }
}

std::array<uint8_t, 3> NearestDacColor(uint32_t rgb) {
  return {NearestDacLevel(Channel(rgb, 16)), NearestDacLevel(Channel(rgb, 8)), NearestDacLevel(Channel(rgb, 0))};
}

// For example AA5500h has levels 2, 1 and 0, which give 4 + 16 + 0 = 20.
uint8_t NearestEgaColor(uint32_t rgb) {
  return EgaColorValue(NearestEgaLevel(Channel(rgb, 16)), NearestEgaLevel(Channel(rgb, 8)),
                       NearestEgaLevel(Channel(rgb, 0)));
}

std::optional<ExactPalette> MakeExactPalette(const DistinctColors& colors, PaletteSpace space, int entries,
                                             std::span<const uint32_t> numbers) {
  if (colors.TooMany() || colors.Colors().empty()) return std::nullopt;
  ExactPalette palette;
  const std::vector<uint32_t>& seen = colors.Colors();
  // The picture's own numbers where every colour has one the palette holds.
  const bool keeps_numbers = !numbers.empty() && std::all_of(seen.begin(), seen.end(), [&](uint32_t color) {
    const auto at = std::find(numbers.begin(), numbers.end(), color);
    return at != numbers.end() && at - numbers.begin() < entries;
  });
  // Kept numbers bring in listed colours the picture may not use, so that entry i stays number i.
  const std::vector<uint32_t> order =
      keeps_numbers ? std::vector<uint32_t>(numbers.begin(),
                                            numbers.begin() + std::min<ptrdiff_t>(ptrdiff_t(numbers.size()), entries))
                    : seen;
  ColorNumbers shown;  // the adapter's colour to its entry, where entries are shared
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t color = order[i];
    // A key for comparing entries, not a screen colour: three 6-bit levels a byte apart, or one
    // EGA value.
    uint32_t adapter_color;
    if (space == PaletteSpace::dac) {
      const std::array<uint8_t, 3> levels = NearestDacColor(color);
      adapter_color = uint32_t{levels[0]} << 16 | uint32_t{levels[1]} << 8 | levels[2];
    } else {
      adapter_color = NearestEgaColor(color);
    }
    int entry = int(i);
    if (!keeps_numbers) {
      if (const int found = shown.Find(adapter_color); found >= 0) {
        entry = found;
      } else {
        entry = palette.picked.size;
        shown.Add(adapter_color, entries);
      }
    }
    // True only for a new entry; a shared one lies below the size.
    if (entry == palette.picked.size) {
      if (space == PaletteSpace::dac) {
        palette.picked.dac[size_t(entry)] = {uint8_t(adapter_color >> 16), uint8_t(adapter_color >> 8),
                                             uint8_t(adapter_color)};
      } else {
        palette.picked.ega[size_t(entry)] = uint8_t(adapter_color);
      }
      ++palette.picked.size;
    }
    // An indexed picture's colour listed twice keeps its first number.
    palette.entry_of.Put(color, entry);
  }
  return palette;
}

std::optional<ColorNumbers> NearestScreenNumbers(const DistinctColors& colors, std::span<const uint32_t> screen) {
  if (colors.TooMany() || colors.Colors().empty() || colors.Colors().size() > screen.size()) return std::nullopt;
  ColorNumbers numbers;
  for (const uint32_t color : colors.Colors()) numbers.Put(color, NearestRgbEntry(color, screen));
  return numbers;
}

// Packs the palette in place, so later entries move down: A B A C becomes A B C, and C goes from 3
// to 2. Entry numbers taken before the call no longer hold.
void DropRepeatedEntries(PickedPalette& palette, PaletteSpace space) {
  ColorNumbers kept;
  int size = 0;
  for (int i = 0; i < palette.size; ++i) {
    const uint32_t rgb = PickedColorRgb(palette, space, i);
    if (kept.Find(rgb) >= 0) continue;
    kept.Add(rgb, 256);
    if (space == PaletteSpace::ega)
      palette.ega[size_t(size)] = palette.ega[size_t(i)];
    else
      palette.dac[size_t(size)] = palette.dac[size_t(i)];
    ++size;
  }
  // Needs the old size, which is therefore replaced last.
  for (int i = size; i < palette.size; ++i) {
    if (space == PaletteSpace::ega)
      palette.ega[size_t(i)] = 0;
    else
      palette.dac[size_t(i)] = {};
  }
  palette.size = size;
}

}  // namespace retroview
