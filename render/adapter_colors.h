#pragma once
// The colours the adapters' colour values show: the EGA's 6-bit values, the
// CGA's RGBI lines and the VGA DAC's 6-bit levels, as 0xRRGGBB.
#include <cstdint>

namespace retroview {

// A 6-bit EGA colour value as RGB: bits 5/4/3 add a third of red/green/blue,
// bits 2/1/0 two thirds.
constexpr uint32_t EgaColorRgb(uint8_t value) {
  auto channel = [value](int third_bit, int two_thirds_bit) -> uint32_t {
    return 0x55u * ((value >> third_bit) & 1u) + 0xAAu * ((value >> two_thirds_bit) & 1u);
  };
  return channel(5, 2) << 16 | channel(4, 1) << 8 | channel(3, 0);
}

// The sixteen colours of the CGA's RGBI lines (bit 3 intensity, then red,
// green, blue) as its monitor shows them: a third of each channel for the
// intensity, two thirds for the colour, and colour 6 as brown, its green
// halved by the monitor's own circuit.
constexpr uint32_t RgbiColorRgb(uint8_t rgbi) {
  const uint32_t intensity = (rgbi >> 3) & 1u;
  const uint32_t red = 0xAAu * ((rgbi >> 2) & 1u) + 0x55u * intensity;
  const uint32_t green = rgbi == 6 ? 0x55u : 0xAAu * ((rgbi >> 1) & 1u) + 0x55u * intensity;
  const uint32_t blue = 0xAAu * (rgbi & 1u) + 0x55u * intensity;
  return red << 16 | green << 8 | blue;
}

// A 6-bit DAC value widened to 8 bits so that 63 becomes 255.
constexpr uint8_t DacLevelTo8Bit(uint8_t level) { return static_cast<uint8_t>((level << 2) | (level >> 4)); }

}  // namespace retroview
