#pragma once
// The phosphor's afterglow when the screen changes: what it glowed with
// then fades, to a tenth in the monitor's persistence time, under the new
// picture. The colour monitors' phosphors are dark again within a frame.
#include <cmath>
#include <vector>

#include "crt/crt_monitor.h"
#include "crt/crt_picture.h"

namespace retroview {

// The share of its light the phosphor still gives `ms` after the picture changed.
inline float AfterglowStrength(float persistence_ms, double ms) {
  if (persistence_ms <= 0 || ms < 0) return ms < 0 ? 1.0f : 0.0f;
  return static_cast<float>(std::pow(0.1, ms / persistence_ms));
}

// Below this the afterglow of the brightest light is less than a step of
// the darkest sRGB bytes.
inline constexpr float kAfterglowGone = 2e-4f;

// The glass of a window or a page: the light it showed last and the light
// it showed when the screen last changed.
struct CrtPhosphor {
  std::vector<float> shown;
  std::vector<float> trace;
  float trace_persistence_ms = 0;  // of the monitor that drew the trace
  double changed_ms = 0;           // when, on the caller's clock

  // The screen changes: what the glass shows now starts to fade.
  void Change(float persistence_ms, double now_ms) {
    // Nothing drawn since the last change: that one's trace fades on.
    if (shown.empty()) return;
    trace.swap(shown);
    shown.clear();
    trace_persistence_ms = persistence_ms;
    changed_ms = now_ms;
  }
  // The picture's size changed: nothing of the old one lines up any more.
  void Forget() {
    shown.clear();
    trace.clear();
  }
  float Strength(double now_ms) const {
    return trace.empty() ? 0.0f : AfterglowStrength(trace_persistence_ms, now_ms - changed_ms);
  }
  bool Fading(double now_ms) const { return Strength(now_ms) > kAfterglowGone; }
};

// Draws a frame of the screen through the monitor onto the glass at
// `now_ms`: the new picture over what is left of the old.
inline void DrawCrtOnGlass(const CrtPlan& plan, const CrtScreen& screen, CrtPhosphor& phosphor, double now_ms,
                           uint32_t* rgb, int threads) {
  const size_t size = size_t(plan.width) * size_t(plan.height) * 3;
  if (!phosphor.trace.empty() && phosphor.trace.size() != size) phosphor.Forget();
  const float strength = phosphor.Strength(now_ms);
  const CrtAfterglow afterglow{phosphor.trace.data(), strength};
  const bool fading = strength > kAfterglowGone;
  if (!fading) phosphor.trace.clear();
  // Only a phosphor that glows on needs the frame's light kept.
  const bool keep = plan.monitor.persistence_ms > 0 || fading;
  DrawCrt(plan, screen, rgb, threads, fading ? &afterglow : nullptr, keep ? &phosphor.shown : nullptr);
  if (!keep) phosphor.shown.clear();
}

}  // namespace retroview
