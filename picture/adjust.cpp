/*
 * Adjusts pixels through tables worked out once for all 256 byte values. Without a saturation
 * change each byte is looked up on its own; with one, a pixel's three channels are mixed in linear
 * light. Adjuster does this row by row on a copy, since its input is const.
 */
#include "picture/adjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "render/srgb.h"

namespace retroview {
namespace {

uint8_t ToByte(double c) { return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255)); }

}  // namespace

AdjustTables MakeAdjustTables(const Adjustments& a) {
  AdjustTables tables;
  tables.identity = a.Identity();
  tables.saturates = a.saturation != 100;
  tables.saturation = a.saturation / 100.0;
  for (int v = 0; v < 256; ++v) {
    double c = std::pow(v / 255.0, 100.0 / std::max(a.gamma, kMinGamma));
    // Held to 0..1 before the contrast, which matters: at brightness 200 and contrast 50, 255
    // becomes 2, is held to 1 and ends at 0.75, byte 191.
    c = std::clamp(c * a.brightness / 100.0, 0.0, 1.0);
    c = std::clamp((c - 0.5) * a.contrast / 100.0 + 0.5, 0.0, 1.0);
    tables.tone[size_t(v)] = ToByte(c);
    // Taken before rounding to a byte, so the saturation path loses no precision here.
    tables.linear[size_t(v)] = SrgbDecode(c);
  }
  return tables;
}

void AdjustPixels(const AdjustTables& tables, uint8_t* rgb, size_t num_pixels) {
  if (tables.identity) return;
  if (!tables.saturates) {
    for (size_t i = 0; i < num_pixels * 3; ++i) rgb[i] = tables.tone[rgb[i]];
    return;
  }
  const double s = tables.saturation;
  for (size_t i = 0; i < num_pixels; ++i, rgb += 3) {
    const double r = tables.linear[rgb[0]], g = tables.linear[rgb[1]], b = tables.linear[rgb[2]];
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    rgb[0] = SrgbByteOfLinear(y + (r - y) * s);
    rgb[1] = SrgbByteOfLinear(y + (g - y) * s);
    rgb[2] = SrgbByteOfLinear(y + (b - y) * s);
  }
}

Adjuster::Adjuster(const Adjustments& adjustments, int width_px, RowSink& next)
    : tables_(MakeAdjustTables(adjustments)), row_(size_t(std::max(width_px, 0)) * 3), next_(next) {}

void Adjuster::Row(const uint8_t* rgb) {
  std::memcpy(row_.data(), rgb, row_.size());
  AdjustPixels(tables_, row_.data(), row_.size() / 3);
  next_.Row(row_.data());
}

}  // namespace retroview
