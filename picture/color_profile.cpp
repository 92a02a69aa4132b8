#include "picture/color_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace retroview {
namespace {

// The sRGB primaries and white (D65), as a PNG's cHRM gives them.
constexpr std::array<double, 8> kSrgbPrimaries = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// Values near enough to sRGB's that a conversion would change nothing that
// shows: most programs write gAMA 0.45455 and sRGB's cHRM beside sRGB
// pixels, and a pure 2.2 curve would move only the darkest values, by a
// level or two, away from what the file meant.
bool NearlySrgb(const ColorDescription& description) {
  if (description.gamma && std::abs(*description.gamma - 0.45455) > 0.005) return false;
  if (description.primaries)
    for (size_t i = 0; i < kSrgbPrimaries.size(); ++i)
      if (std::abs((*description.primaries)[i] - kSrgbPrimaries[i]) > 0.002) return false;
  return true;
}

// A profile made of the PNG's gamma and primaries (sRGB's where it gives
// none).
cmsHPROFILE ProfileOfChunks(const ColorDescription& description) {
  const std::array<double, 8> p = description.primaries.value_or(kSrgbPrimaries);
  const cmsCIExyY white{p[0], p[1], 1.0};
  const cmsCIExyYTRIPLE primaries{{p[2], p[3], 1.0}, {p[4], p[5], 1.0}, {p[6], p[7], 1.0}};
  cmsToneCurve* curve =
      description.gamma && *description.gamma > 0 ? cmsBuildGamma(nullptr, 1.0 / *description.gamma) : nullptr;
  if (curve == nullptr) {
    // Primaries alone: the sRGB curve.
    const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
  }
  if (curve == nullptr) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

class SrgbConverter : public RowSink {
 public:
  SrgbConverter(cmsHTRANSFORM transform, int width_px, RowSink& next)
      : transform_(transform), width_px_(width_px), next_(next), row_(3 * static_cast<size_t>(width_px)) {}
  ~SrgbConverter() override { cmsDeleteTransform(transform_); }
  SrgbConverter(const SrgbConverter&) = delete;
  SrgbConverter& operator=(const SrgbConverter&) = delete;

  void Row(const uint8_t* rgb) override {
    cmsDoTransform(transform_, rgb, row_.data(), static_cast<cmsUInt32Number>(width_px_));
    next_.Row(row_.data());
  }

 private:
  cmsHTRANSFORM transform_;
  int width_px_;
  RowSink& next_;
  std::vector<uint8_t> row_;
};

// Little CMS says what it finds wrong with a profile through this; a
// damaged profile is simply not used.
void Quiet(cmsContext, cmsUInt32Number, const char*) {}

// Keeps the one row it is given.
struct RowKept : RowSink {
  explicit RowKept(size_t bytes) : row(bytes) {}
  void Row(const uint8_t* rgb) override { std::copy(rgb, rgb + row.size(), row.begin()); }
  std::vector<uint8_t> row;
};

}  // namespace

std::vector<uint32_t> ColorNumbersToSrgb(const ColorDescription& description, std::vector<uint32_t> colors) {
  if (colors.empty()) return colors;
  RowKept kept(3 * colors.size());
  const std::unique_ptr<RowSink> converter = ToSrgb(description, static_cast<int>(colors.size()), kept);
  if (!converter) return colors;
  std::vector<uint8_t> row;
  for (const uint32_t color : colors)
    row.insert(row.end(), {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
  converter->Row(row.data());
  for (size_t i = 0; i < colors.size(); ++i)
    colors[i] = uint32_t{kept.row[3 * i]} << 16 | uint32_t{kept.row[3 * i + 1]} << 8 | kept.row[3 * i + 2];
  return colors;
}

std::unique_ptr<RowSink> ToSrgb(const ColorDescription& description, int width_px, RowSink& next) {
  if (description.srgb || width_px <= 0) return nullptr;
  // Set once, before the first profile is opened: the batch opens pictures
  // on several threads.
  static std::once_flag quiet;
  std::call_once(quiet, [] { cmsSetLogErrorHandler(Quiet); });
  cmsHPROFILE source = nullptr;
  if (!description.icc.empty()) {
    source = cmsOpenProfileFromMem(description.icc.data(), static_cast<cmsUInt32Number>(description.icc.size()));
  } else if ((description.gamma || description.primaries) && !NearlySrgb(description)) {
    source = ProfileOfChunks(description);
  }
  if (source == nullptr) return nullptr;
  if (cmsGetColorSpace(source) != cmsSigRgbData) {
    cmsCloseProfile(source);
    return nullptr;
  }
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      srgb == nullptr ? nullptr
                      : cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  cmsCloseProfile(source);
  if (srgb != nullptr) cmsCloseProfile(srgb);
  if (transform == nullptr) return nullptr;
  return std::make_unique<SrgbConverter>(transform, width_px, next);
}

}  // namespace retroview
