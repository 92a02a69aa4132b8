#include "crt/crt_picture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "crt/crt_bands.h"
#include "crt/crt_glass.h"
#include "render/palette/color_space.h"

namespace retroview {
namespace {

constexpr int kLevels = 256;
constexpr double kSqrtTwoPi = 2.5066282746310002;

// The normal distribution's integral up to x.
double NormalBelow(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

void PlanColumns(CrtPlan& plan) {
  const double pixels_a_column = double(plan.screen_width) / plan.width;
  // The beam's own spread, widened by what one output pixel covers, so that
  // a picture smaller than the screen averages rather than skips.
  const double beam = double(plan.monitor.beam_across) * plan.screen_width / 640.0;  // in this screen's pixels
  const double sigma = std::sqrt(beam * beam + pixels_a_column * pixels_a_column / 12.0);
  const double reach = 3.0 * sigma + 0.5;
  plan.column_taps = static_cast<int>(2.0 * reach) + 2;
  const auto taps = static_cast<size_t>(plan.column_taps);
  plan.column_index.assign(size_t(plan.width) * taps, 0);
  plan.column_weights.assign(size_t(plan.width) * taps, 0.0f);
  plan.glow_column.resize(size_t(plan.width));
  plan.glow_column_weight.resize(size_t(plan.width));
  for (int x = 0; x < plan.width; ++x) {
    const double u = (x + 0.5) * pixels_a_column - 0.5;  // in pixel centres
    const int first = static_cast<int>(std::ceil(u - reach));
    for (size_t k = 0; k < taps; ++k) {
      const int i = first + static_cast<int>(k);
      if (i < 0 || i >= plan.screen_width) continue;
      const size_t at = size_t(x) * taps + k;
      plan.column_index[at] = i;
      // The pixel's box, seen through the beam's profile.
      plan.column_weights[at] = float(NormalBelow((i + 0.5 - u) / sigma) - NormalBelow((i - 0.5 - u) / sigma));
    }
    const double clamped = std::clamp(u, 0.0, double(plan.screen_width - 1));
    const int left = std::min(static_cast<int>(clamped), plan.screen_width - 2 < 0 ? 0 : plan.screen_width - 2);
    plan.glow_column[size_t(x)] = left;
    plan.glow_column_weight[size_t(x)] = plan.screen_width > 1 ? float(clamped - left) : 0.0f;
  }
}

void PlanRows(CrtPlan& plan) {
  const CrtMonitor& monitor = plan.monitor;
  const int lines = CrtVisibleLines(monitor, plan.screen_height);
  const int lines_a_row = lines / plan.screen_height;
  const double lines_a_pixel = double(lines) / plan.height;
  std::array<double, kLevels> sigma{};
  for (int level = 0; level < kLevels; ++level) {
    const double beam =
        monitor.beam_dark + (monitor.beam_bright - monitor.beam_dark) * std::sqrt(double(level) / (kLevels - 1));
    sigma[size_t(level)] = std::sqrt(beam * beam + lines_a_pixel * lines_a_pixel / 12.0);
  }
  const double reach = 3.0 * sigma[kLevels - 1];
  plan.row_taps = static_cast<int>(2.0 * reach) + 2;
  const auto taps = static_cast<size_t>(plan.row_taps);
  plan.row_screen_row.assign(size_t(plan.height) * taps, 0);
  plan.row_weights.assign(size_t(plan.height) * taps * kLevels, 0.0f);
  const double rows_a_pixel = double(plan.screen_height) / plan.height;
  plan.glow_row.resize(size_t(plan.height));
  plan.glow_row_weight.resize(size_t(plan.height));
  for (int y = 0; y < plan.height; ++y) {
    const double v = (y + 0.5) * lines_a_pixel - 0.5;  // in line centres
    const int first = static_cast<int>(std::ceil(v - reach));
    for (size_t k = 0; k < taps; ++k) {
      const int line = first + static_cast<int>(k);
      if (line < 0 || line >= lines) continue;
      const double distance = v - line;
      if (std::abs(distance) > reach) continue;  // left at 0, and passed over
      const size_t at = size_t(y) * taps + k;
      plan.row_screen_row[at] = line / lines_a_row;
      float* weights = &plan.row_weights[at * kLevels];
      for (size_t level = 0; level < kLevels; ++level) {
        const double s = sigma[level];
        weights[level] = float(std::exp(-distance * distance / (2.0 * s * s)) / (s * kSqrtTwoPi));
      }
    }
    const double row = std::clamp((y + 0.5) * rows_a_pixel - 0.5, 0.0, double(plan.screen_height - 1));
    const int top = std::min(static_cast<int>(row), std::max(plan.screen_height - 2, 0));
    plan.glow_row[size_t(y)] = top;
    plan.glow_row_weight[size_t(y)] = plan.screen_height > 1 ? float(row - top) : 0.0f;
  }
}

// The radius of a box that, run three times, blurs as a Gaussian of `sigma` does.
constexpr int kGlowPasses = 3;  // odd: see Blurred
int BoxRadius(double sigma) {
  return std::max(0, static_cast<int>(std::lround((std::sqrt(12.0 * sigma * sigma / kGlowPasses + 1.0) - 1.0) / 2.0)));
}

void PlanGlow(CrtPlan& plan) {
  const int lines_a_row = CrtVisibleLines(plan.monitor, plan.screen_height) / plan.screen_height;
  const double down = double(plan.monitor.glow_lines) / lines_a_row;
  // A column is (4/3) / width of the picture's height, a row 1 / height.
  const double across = down * plan.screen_width * 3.0 / (4.0 * plan.screen_height);
  plan.glow_radius_down = BoxRadius(down);
  plan.glow_radius_across = BoxRadius(across);
}

// How much of the pixel [from, from + 1) the openings of one colour cover,
// for openings `width` wide every `period`, the first at `offset`.
double Coverage(double from, double period, double offset, double width) {
  constexpr int kSamples = 16;
  int lit = 0;
  for (int s = 0; s < kSamples; ++s) {
    double phase = std::fmod(from + (s + 0.5) / kSamples - offset, period);
    if (phase < 0) phase += period;
    if (phase < width) ++lit;
  }
  return double(lit) / kSamples;
}

void PlanMask(CrtPlan& plan) {
  const CrtMonitor& monitor = plan.monitor;
  if (monitor.mask == CrtMask::none || monitor.dot_pitch_mm <= 0) return;
  const double triad = plan.width * double(monitor.dot_pitch_mm) / monitor.picture_width_mm;
  // Finer than three pixels a triad, the mask would only beat with the pixels.
  if (triad < 3.0) return;
  plan.has_mask = true;
  const double depth = monitor.mask_depth;
  const bool shifted_rows = monitor.mask == CrtMask::shadow;
  for (int phase = 0; phase < 2; ++phase) {
    std::vector<float>& columns = plan.mask_columns[phase];
    columns.resize(size_t(plan.width) * 3);
    const double offset = shifted_rows && phase == 1 ? triad / 2 : 0.0;
    for (int x = 0; x < plan.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double covered = Coverage(x, triad, offset + c * triad / 3, triad / 3);
        columns[size_t(x) * 3 + size_t(c)] = float((1 - depth) + 3 * depth * covered);
      }
  }
  plan.mask_parity.resize(size_t(plan.width) * 3);
  for (size_t i = 0; i < plan.mask_parity.size(); ++i)
    plan.mask_parity[i] =
        monitor.mask == CrtMask::slot ? uint8_t(static_cast<int>((double(i / 3) + 0.5) / triad) & 1) : 0;
  plan.mask_row_phase.assign(size_t(plan.height), 0);
  for (std::vector<float>& weights : plan.mask_row_weight) weights.assign(size_t(plan.height), 1.0f);
  if (monitor.mask == CrtMask::grille) return;
  // The shadow mask's holes sit in rows, each row shifted by half a triad;
  // the slot mask's slots are taller, with bridges between them, those of
  // neighbouring triads half a slot apart.
  const double period = shifted_rows ? triad * 0.866 : triad * 1.5;
  const double gap = shifted_rows ? 0.25 : 0.2;
  for (int y = 0; y < plan.height; ++y) {
    if (shifted_rows) plan.mask_row_phase[size_t(y)] = uint8_t(static_cast<int>((y + 0.5) / period) & 1);
    for (int parity = 0; parity < 2; ++parity) {
      const double offset = (parity == 1 && !shifted_rows ? period / 2 : 0.0) + gap * period;
      const double lit = Coverage(y, period, offset, period * (1 - gap));
      plan.mask_row_weight[parity][size_t(y)] = float((1 - depth) + depth * lit / (1 - gap));
    }
  }
}

// sRGB bytes of linear light, 4096 steps from 0 to 1.
constexpr int kEncodeSteps = 4096;
const std::array<uint8_t, kEncodeSteps>& EncodeTable() {
  static const std::array<uint8_t, kEncodeSteps> table = [] {
    std::array<uint8_t, kEncodeSteps> bytes{};
    for (int i = 0; i < kEncodeSteps; ++i) bytes[size_t(i)] = SrgbByteOfLinear(double(i) / (kEncodeSteps - 1));
    return bytes;
  }();
  return table;
}

// The screen in linear light, three floats a pixel.
void ScreenLight(const CrtScreen& screen, std::vector<float>& light) {
  std::array<Linear, 256> colors{};
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = LinearOfRgb(screen.colors[i]);
  const size_t pixels = size_t(screen.width) * size_t(screen.height);
  light.resize(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    const Linear& c = colors[screen.color_numbers[i]];
    light[i * 3] = c.r;
    light[i * 3 + 1] = c.g;
    light[i * 3 + 2] = c.b;
  }
}

// One pass of a box `radius` either side over `count` values `stride`
// apart (black beyond them), from `in` into `out`.
void BoxPass(const float* in, float* out, int count, size_t stride, int radius) {
  const float scale = 1.0f / float(2 * radius + 1);
  float sum = 0;
  for (int i = 0; i < std::min(radius, count); ++i) sum += in[size_t(i) * stride];
  for (int i = 0; i < count; ++i) {
    if (i + radius < count) sum += in[size_t(i + radius) * stride];
    if (i - radius - 1 >= 0) sum -= in[size_t(i - radius - 1) * stride];
    out[size_t(i) * stride] = sum * scale;
  }
}

// The screen blurred for the glow (three boxes each way are near enough a
// Gaussian, at a cost that does not grow with the radius), at the screen's
// size: back and forth between two buffers, an odd number of passes each
// way, so that the rows end in the second and the columns in the first.
// The result is in `a`.
void Blurred(const CrtPlan& plan, const std::vector<float>& light, std::vector<float>& a, std::vector<float>& b,
             int threads) {
  const int w = plan.screen_width, h = plan.screen_height;
  a.assign(light.begin(), light.end());
  b.resize(light.size());
  ForBands(h, threads, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (size_t c = 0; c < 3; ++c) {
        float* row_a = &a[size_t(y) * size_t(w) * 3 + c];
        float* row_b = &b[size_t(y) * size_t(w) * 3 + c];
        for (int pass = 0; pass < kGlowPasses; ++pass) {
          BoxPass(row_a, row_b, w, 3, plan.glow_radius_across);
          std::swap(row_a, row_b);
        }
      }
  });
  // Down the columns a whole row at a time, so that the running sums are
  // read in the order the rows are laid out.
  const size_t row_floats = size_t(w) * 3;
  ForBands(static_cast<int>(row_floats), threads, [&](int begin, int end) {
    std::vector<float> sum(size_t(end - begin));
    float* from = b.data();
    float* to = a.data();
    const int radius = plan.glow_radius_down;
    const float scale = 1.0f / float(2 * radius + 1);
    for (int pass = 0; pass < kGlowPasses; ++pass) {
      std::fill(sum.begin(), sum.end(), 0.0f);
      for (int y = 0; y < std::min(radius, h); ++y)
        for (int i = begin; i < end; ++i) sum[size_t(i - begin)] += from[size_t(y) * row_floats + size_t(i)];
      for (int y = 0; y < h; ++y) {
        const float* enters = y + radius < h ? from + size_t(y + radius) * row_floats : nullptr;
        const float* leaves = y - radius - 1 >= 0 ? from + size_t(y - radius - 1) * row_floats : nullptr;
        float* out = to + size_t(y) * row_floats;
        for (int i = begin; i < end; ++i) {
          float& s = sum[size_t(i - begin)];
          if (enters != nullptr) s += enters[i];
          if (leaves != nullptr) s -= leaves[i];
          out[i] = s * scale;
        }
      }
      std::swap(from, to);
    }
  });
}

}  // namespace

CrtPlan PlanCrt(const CrtMonitor& monitor, int screen_width, int screen_height, int width, int height,
                const CrtOptions& options) {
  CrtPlan plan;
  plan.monitor = monitor;
  plan.options = options;
  plan.screen_width = std::max(screen_width, 1);
  plan.screen_height = std::max(screen_height, 1);
  plan.width = std::max(width, 1);
  plan.height = std::max(height, 1);
  PlanColumns(plan);
  PlanRows(plan);
  PlanGlow(plan);
  PlanMask(plan);
  return plan;
}

void DrawCrt(const CrtPlan& plan, const CrtScreen& screen, uint32_t* rgb, int threads, const CrtAfterglow* afterglow,
             std::vector<float>* light) {
  if (screen.width != plan.screen_width || screen.height != plan.screen_height) return;
  CrtScratch& work = plan.scratch;
  ScreenLight(screen, work.source);
  Blurred(plan, work.source, work.glow_source, work.blur, threads);
  const std::vector<float>& source = work.source;
  const std::vector<float>& glow_source = work.glow_source;
  const size_t width = size_t(plan.width), row_floats = width * 3;
  // Each screen row along the output's columns: the beam's and the glow's.
  std::vector<float>& lines = work.lines;
  std::vector<float>& glows = work.glows;
  std::vector<uint8_t>& levels = work.levels;  // each line value's level, for the beam's width
  lines.resize(size_t(plan.screen_height) * row_floats);
  glows.resize(lines.size());
  levels.resize(lines.size());
  const auto column_taps = static_cast<size_t>(plan.column_taps);
  ForBands(plan.screen_height, threads, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const float* in = &source[size_t(r) * size_t(plan.screen_width) * 3];
      const float* glow_in = &glow_source[size_t(r) * size_t(plan.screen_width) * 3];
      float* out = &lines[size_t(r) * row_floats];
      float* glow_out = &glows[size_t(r) * row_floats];
      uint8_t* level = &levels[size_t(r) * row_floats];
      for (size_t x = 0; x < width; ++x) {
        float sum[3] = {0, 0, 0};
        for (size_t k = 0; k < column_taps; ++k) {
          const float weight = plan.column_weights[x * column_taps + k];
          const float* pixel = in + size_t(plan.column_index[x * column_taps + k]) * 3;
          for (int c = 0; c < 3; ++c) sum[c] += weight * pixel[c];
        }
        const float* left = glow_in + size_t(plan.glow_column[x]) * 3;
        const float* right = plan.screen_width > 1 ? left + 3 : left;
        const float t = plan.glow_column_weight[x];
        for (size_t c = 0; c < 3; ++c) {
          out[x * 3 + c] = std::min(sum[c], 1.0f);
          level[x * 3 + c] = static_cast<uint8_t>(out[x * 3 + c] * (kLevels - 1) + 0.5f);
          glow_out[x * 3 + c] = left[c] + t * (right[c] - left[c]);
        }
      }
    }
  });
  const bool keep_light = light != nullptr;
  if (keep_light) light->resize(size_t(plan.height) * row_floats);
  const std::array<uint8_t, kEncodeSteps>& encode = EncodeTable();
  const auto row_taps = static_cast<size_t>(plan.row_taps);
  const float glow = plan.monitor.glow, direct = 1.0f - glow, black = plan.monitor.black_level;
  const bool fading = afterglow != nullptr && afterglow->light != nullptr && afterglow->strength > 0;
  ForBands(plan.height, threads, [&](int begin, int end) {
    std::vector<float> row(row_floats);
    for (int y = begin; y < end; ++y) {
      std::fill(row.begin(), row.end(), 0.0f);
      for (size_t k = 0; k < row_taps; ++k) {
        const size_t at = size_t(y) * row_taps + k;
        const float* weights = &plan.row_weights[at * kLevels];
        if (weights[kLevels - 1] == 0.0f) continue;
        const float* line = &lines[size_t(plan.row_screen_row[at]) * row_floats];
        const uint8_t* level = &levels[size_t(plan.row_screen_row[at]) * row_floats];
        for (size_t i = 0; i < row_floats; ++i) row[i] += line[i] * weights[level[i]];
      }
      // Each step a loop of its own over the row's values, which the
      // compiler turns into vector instructions.
      if (plan.has_mask) {
        const float* mask = plan.mask_columns[plan.mask_row_phase[size_t(y)]].data();
        const float mask_rows[2] = {plan.mask_row_weight[0][size_t(y)], plan.mask_row_weight[1][size_t(y)]};
        const uint8_t* parity = plan.mask_parity.data();
        for (size_t i = 0; i < row_floats; ++i) {
          // A bright beam blooms over the mask's dark parts, so that only
          // the brightest light is lost to it.
          const float opening = mask[i] * mask_rows[parity[i]], beam = row[i];
          row[i] = beam * (1.0f + (opening - 1.0f) * (1.0f - 0.5f * std::min(beam, 1.0f)));
        }
      }
      const float* glow_top = &glows[size_t(plan.glow_row[size_t(y)]) * row_floats];
      const float* glow_bottom = plan.screen_height > 1 ? glow_top + row_floats : glow_top;
      const float glow_t = plan.glow_row_weight[size_t(y)];
      for (size_t i = 0; i < row_floats; ++i)
        row[i] = direct * row[i] + glow * (glow_top[i] + glow_t * (glow_bottom[i] - glow_top[i])) + black;
      if (fading) {
        const float* trace = afterglow->light + size_t(y) * row_floats;
        const float strength = afterglow->strength;
        for (size_t i = 0; i < row_floats; ++i) row[i] = std::max(row[i], trace[i] * strength);
      }
      // Beyond the tube's brightest, the colour is dimmed as a whole.
      for (size_t x = 0; x < width; ++x) {
        float* c = &row[x * 3];
        const float brightest = std::max({c[0], c[1], c[2], 1.0f});
        for (size_t ch = 0; ch < 3; ++ch) c[ch] = std::max(c[ch], 0.0f) / brightest;
      }
      if (keep_light) std::copy(row.begin(), row.end(), light->begin() + std::ptrdiff_t(size_t(y) * row_floats));
      uint32_t* out = rgb + size_t(y) * width;
      for (size_t x = 0; x < width; ++x) {
        const float* c = &row[x * 3];
        out[x] = uint32_t(encode[static_cast<size_t>(c[0] * (kEncodeSteps - 1) + 0.5f)]) << 16 |
                 uint32_t(encode[static_cast<size_t>(c[1] * (kEncodeSteps - 1) + 0.5f)]) << 8 |
                 encode[static_cast<size_t>(c[2] * (kEncodeSteps - 1) + 0.5f)];
      }
    }
  });
  if (plan.options.curvature) CurveGlass(rgb, plan.width, plan.height, threads);
}

std::vector<uint32_t> DrawCrtPicture(const CrtPlan& plan, const CrtScreen& screen, int threads) {
  std::vector<uint32_t> rgb(size_t(plan.width) * size_t(plan.height));
  DrawCrt(plan, screen, rgb.data(), threads);
  return rgb;
}

}  // namespace retroview
