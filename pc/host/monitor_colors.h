#pragma once
// The colours a monitor shows a screen in: the adapter's own, except the lit
// colour of the two-colour modes on a monochrome monitor, whose phosphor
// gives it its tint.
#include <array>
#include <cstdint>

#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"

namespace retroview {

constexpr uint32_t TintRgb(MonitorTint tint) {
  switch (tint) {
    case MonitorTint::amber:
      return 0xFFB000;
    case MonitorTint::green:
      return 0x33FF33;
    case MonitorTint::white:
      break;
  }
  return 0xFFFFFF;
}

// Each channel of the adapter's colour scaled by the tint's: black stays
// black, white becomes the tint.
constexpr uint32_t Tinted(uint32_t rgb, uint32_t tint_rgb) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t channel = (rgb >> shift) & 0xFF, tint = (tint_rgb >> shift) & 0xFF;
    out |= ((channel * tint + 127) / 255) << shift;
  }
  return out;
}

// What the monitor shows for each colour number, 0xRRGGBB.
constexpr std::array<uint32_t, 256> MonitorColors(const VideoAdapter& adapter, MonitorTint tint) {
  std::array<uint32_t, 256> colors{};
  const bool tinted = adapter.num_colors == 2 && tint != MonitorTint::white;
  for (size_t i = 0; i < colors.size(); ++i)
    colors[i] = tinted ? Tinted(adapter.screen_colors[i], TintRgb(tint)) : adapter.screen_colors[i];
  return colors;
}

}  // namespace retroview
