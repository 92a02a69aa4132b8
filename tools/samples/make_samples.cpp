// make_samples: draws the sample pictures that come with retroview, a test
// card and a landscape for the screen of each display mode, as RGB files.
//
//   make_samples DIRECTORY
//
// Every picture is drawn in screen units: x from 0 to 4 and y from 0 to 3
// across the 4:3 screen, whatever the mode's pixels. So circles stay round and
// squares square on every screen, although the pixels of most modes are not
// square, and each mode's picture shows the same thing at its own resolution.
// Nothing random: the same program always writes the same bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "format/screens.h"

namespace {

using retroview::FactsOf;
using retroview::ScreenFacts;

struct Color {
  double r, g, b;  // 0..1
};

Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Color operator*(Color a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Color Mix(Color a, Color b, double t) { return a * (1 - t) + b * t; }
Color Grey(double v) { return {v, v, v}; }
Color Bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double SmoothStep(double edge0, double edge1, double v) {
  const double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// Hue 0..1 around the colour circle, full saturation and brightness.
Color Hue(double hue) {
  const double h = (hue - std::floor(hue)) * 6;
  const auto channel = [h](double offset) {
    double d = std::fmod(h + offset, 6.0);
    return Clamp01(std::min(d, 4 - d));
  };
  return {channel(5), channel(3), channel(1)};
}

// The point of the screen at the centre of a pixel, or at a point inside it.
struct ScreenPoint {
  double x, y;
};
ScreenPoint PointOf(const ScreenFacts& screen, double pixel_x, double pixel_y) {
  return {pixel_x * 4 / screen.width_px, pixel_y * 3 / screen.height_px};
}

// --- test card -------------------------------------------------------------

// A grid of 16 x 12 cells, square on the 4:3 screen, with bands of test
// patterns over it and a circle round the centre that touches the top and
// bottom cells. On a screen shown at the wrong shape the circle is an
// ellipse and the cells are oblongs.
constexpr int kCardColumns = 16;
constexpr int kCardRows = 12;

bool OnGridLine(int pixel, int pixels, int cells) {
  const int k = int(std::lround(double(pixel) * cells / pixels));
  return int(std::lround(double(k) * pixels / cells)) == pixel || pixel == pixels - 1;
}

// The patterns that are about single pixels (fine lines, checkers) work on
// pixel numbers; everything else on screen units.
Color CardBase(const ScreenFacts& screen, int px, int py) {
  const ScreenPoint p = PointOf(screen, px + 0.5, py + 0.5);
  const double inner_left = 0.25, inner_right = 3.75;
  const bool inside = p.x >= inner_left && p.x < inner_right;
  const double across = (p.x - inner_left) / (inner_right - inner_left);  // 0..1 inside

  if (inside && p.y >= 0.25 && p.y < 0.75) {  // colour bars, full strength
    static const std::array<Color, 8> bars{
        {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}}};
    return bars[std::min(size_t(across * 8), size_t(7))];
  }
  if (inside && p.y >= 0.75 && p.y < 1.0) {  // sixteen grey steps
    return Grey(std::min(std::floor(across * 16), 15.0) / 15);
  }
  if (inside && p.y >= 1.0 && p.y < 1.25) return Grey(across);  // smooth grey ramp
  if (inside && p.y >= 1.25 && p.y < 1.5) return Hue(across);   // smooth hue sweep
  if (inside && p.y >= 1.5 && p.y < 1.75) {                     // brightness ramps of red, green, blue, white
    static const std::array<Color, 4> ramps{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}};
    return ramps[std::min(size_t((p.y - 1.5) * 16), size_t(3))] * across;
  }
  if (inside && p.y >= 1.75 && p.y < 2.25) {  // fine lines, 1 and 2 pixels wide
    const int segment = std::min(int(across * 4), 3);
    const bool lit = segment == 0   ? px % 2 == 0
                     : segment == 1 ? px / 2 % 2 == 0
                     : segment == 2 ? py % 2 == 0
                                    : py / 2 % 2 == 0;
    return Grey(lit ? 1 : 0);
  }
  if (inside && p.y >= 2.25 && p.y < 2.5) {
    if (across < 0.25) return Grey((px + py) % 2 == 0 ? 1 : 0);  // one-pixel checkers
    if (across < 0.5) {                                          // diagonal lines
      return Grey((px + py) % 6 < 2 ? 1 : 0);
    }
    // Near black and near white steps: whether the darkest and brightest
    // shades are still told apart.
    static const std::array<int, 10> steps{0, 8, 16, 32, 48, 208, 224, 240, 248, 255};
    return Grey(steps[std::min(size_t((across - 0.5) * 2 * 10), size_t(9))] / 255.0);
  }
  if (inside && p.y >= 2.5 && p.y < 2.75) {  // everyday colours: skin, sky, grass, wood ...
    static const std::array<Color, 8> muted{{Bytes(234, 192, 160), Bytes(141, 85, 54), Bytes(120, 170, 225),
                                             Bytes(70, 130, 50), Bytes(150, 110, 60), Bytes(240, 150, 40),
                                             Bytes(230, 160, 190), Bytes(110, 80, 150)}};
    return muted[std::min(size_t(across * 8), size_t(7))];
  }
  // The four corner cells are filled: each must look square.
  const bool corner_column = p.x < 0.25 || p.x >= 3.75;
  const bool corner_row = p.y < 0.25 || p.y >= 2.75;
  if (corner_column && corner_row) return Grey(0.85);
  const bool line = OnGridLine(px, screen.width_px, kCardColumns) || OnGridLine(py, screen.height_px, kCardRows);
  return line ? Grey(0.75) : Grey(0.3);
}

// 0 outside the circle's ring, 1 on its white core, 2 on its black edges.
int CircleRingPart(const ScreenFacts& screen, double pixel_x, double pixel_y) {
  const ScreenPoint p = PointOf(screen, pixel_x, pixel_y);
  const double radius = 1.375;
  // Widths in screen units from pixel rows, the smaller pixel side on every
  // mode, so that the ring is a few pixels wide everywhere.
  const double row = 3.0 / screen.height_px;
  const double core = 1.0 * row, edge = 0.75 * row;
  const double distance = std::hypot(p.x - 2, p.y - 1.5) - radius;
  if (std::abs(distance) < core) return 1;
  if (std::abs(distance) < core + edge) return 2;
  // A small cross in the centre.
  const bool cross = (std::abs(p.x - 2) < 0.0625 && std::abs(p.y - 1.5) < row * 0.75) ||
                     (std::abs(p.y - 1.5) < 0.0625 && std::abs(p.x - 2) < row * 0.75);
  return cross ? 1 : 0;
}

Color CardPixel(const ScreenFacts& screen, int px, int py) {
  // The ring is smoothed over 4 x 4 points of each pixel; everything else is
  // crisp, as a test card's patterns should be.
  constexpr int kSub = 4;
  int core = 0, edge = 0;
  for (int sy = 0; sy < kSub; ++sy) {
    for (int sx = 0; sx < kSub; ++sx) {
      const int part = CircleRingPart(screen, px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub);
      core += part == 1;
      edge += part == 2;
    }
  }
  const double n = kSub * kSub;
  const double rest = (n - core - edge) / n;
  return CardBase(screen, px, py) * rest + Grey(1) * (core / n);
}

// --- landscape -------------------------------------------------------------

// Value noise from an integer hash: smooth, and the same on every run.
double Lattice(int x, int y) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ 0x9e3779b9u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return (h & 0xffffff) / double(0x1000000);
}

double Noise(double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const double tx = SmoothStep(0, 1, x - fx), ty = SmoothStep(0, 1, y - fy);
  const double top = Lattice(ix, iy) * (1 - tx) + Lattice(ix + 1, iy) * tx;
  const double bottom = Lattice(ix, iy + 1) * (1 - tx) + Lattice(ix + 1, iy + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

// Several octaves of noise, 0..1.
double Fractal(double x, double y, int octaves) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(x, y) * amplitude;
    total += amplitude;
    x = x * 2.03 + 17.1;
    y = y * 2.03 + 5.3;
    amplitude *= 0.5;
  }
  return sum / total;
}

constexpr double kHorizon = 1.85;
constexpr ScreenPoint kSun{2.95, 1.22};
constexpr double kSunRadius = 0.15;

Color Sky(ScreenPoint p) {
  const double t = Clamp01(p.y / kHorizon);
  Color sky = Mix(Bytes(16, 28, 92), Bytes(70, 110, 200), SmoothStep(0, 0.55, t));
  sky = Mix(sky, Bytes(250, 175, 120), SmoothStep(0.5, 1.0, t));
  const double sun_distance = std::hypot(p.x - kSun.x, p.y - kSun.y);
  sky = sky + Bytes(255, 190, 110) * (0.55 * std::exp(-sun_distance * 2.2));
  // Clouds: noise stretched sideways, lit warm from below by the low sun.
  const double cloud = SmoothStep(0.52, 0.75, Fractal(p.x * 1.6, p.y * 5.0, 5)) * SmoothStep(1.45, 0.6, p.y);
  const Color cloud_color = Mix(Bytes(120, 90, 140), Bytes(255, 170, 150), SmoothStep(0.3, 1.3, p.y));
  sky = Mix(sky, cloud_color, cloud * 0.85);
  const double disc = SmoothStep(kSunRadius + 0.008, kSunRadius - 0.008, sun_distance);
  return Mix(sky, Bytes(255, 246, 220), disc);
}

double FarRidge(double x) { return 1.62 - 0.42 * Fractal(x * 1.1 + 3.0, 0.5, 5); }
double NearRidge(double x) { return 1.86 - 0.38 * std::pow(Fractal(x * 0.8 + 11.0, 7.5, 5), 1.6); }

// Everything above the water line, and, mirrored, in the lake.
Color AboveWater(ScreenPoint p) {
  if (p.y >= NearRidge(p.x)) {
    // Near hills: forest, darker and greener towards the water.
    const double depth = SmoothStep(NearRidge(p.x), kHorizon, p.y);
    const double texture = Fractal(p.x * 40, p.y * 40, 3);
    Color forest = Mix(Bytes(60, 70, 110), Bytes(30, 75, 55), depth);
    return forest * (0.75 + 0.5 * texture);
  }
  if (p.y >= FarRidge(p.x)) {
    // Distant mountains, fading into the haze of the horizon.
    const double height = SmoothStep(FarRidge(p.x), 1.8, p.y);
    const double light = 0.85 + 0.3 * (Fractal(p.x * 12, p.y * 12, 4) - 0.5);
    return Mix(Bytes(105, 95, 160), Bytes(215, 150, 140), height * 0.7) * light;
  }
  return Sky(p);
}

double HillLine(double x) { return 2.3 + 0.22 * std::sin(x * 1.3 + 0.4) - 0.07 * x; }

// A field of flowers: one may stand in each small cell of the hill.
Color Meadow(ScreenPoint p, Color grass) {
  const double cells = 28;
  const double cx = std::floor(p.x * cells), cy = std::floor(p.y * cells * 1.5);
  const int ix = int(cx), iy = int(cy);
  if (Lattice(ix * 3 + 1, iy * 7 + 2) > 0.3) return grass;
  const double fx = (cx + 0.2 + 0.6 * Lattice(ix, iy + 99)) / cells;
  const double fy = (cy + 0.2 + 0.6 * Lattice(ix + 99, iy)) / (cells * 1.5);
  const double size = 0.005 + 0.011 * SmoothStep(HillLine(p.x), 3.0, p.y);  // larger nearer
  const double d = std::hypot(p.x - fx, p.y - fy);
  if (d > size) return grass;
  static const std::array<Color, 6> petals{{Bytes(230, 40, 50), Bytes(250, 220, 40), Bytes(245, 245, 240),
                                            Bytes(200, 60, 190), Bytes(80, 110, 230), Bytes(250, 140, 30)}};
  const Color petal = petals[size_t(Lattice(ix + 7, iy + 3) * 6) % 6];
  return d < size * 0.35 ? Bytes(250, 200, 60) : petal * (1.05 - 0.4 * d / size);
}

// A hot-air balloon: a ball in bands of hues, lit from the sun's side.
constexpr ScreenPoint kBalloon{1.0, 0.85};
constexpr double kBalloonRadius = 0.3;

bool BalloonAt(ScreenPoint p, Color& color) {
  const double dx = (p.x - kBalloon.x) / kBalloonRadius, dy = (p.y - kBalloon.y) / kBalloonRadius;
  const double r2 = dx * dx + dy * dy;
  if (r2 < 1) {
    const double dz = std::sqrt(1 - r2);
    const double longitude = std::atan2(dx, dz) / 3.14159265358979 + 0.5;  // 0..1 across the front
    const double light = Clamp01(0.25 + 0.75 * (dx * 0.6 - dy * 0.3 + dz * 0.75));
    color = Mix(Hue(std::floor(longitude * 8) / 8), Grey(1), 0.15) * light;
    return true;
  }
  // The basket, and the ropes from it to the ball.
  const double basket_top = kBalloon.y + kBalloonRadius * 1.35;
  if (std::abs(p.x - kBalloon.x) < 0.05 && p.y >= basket_top && p.y < basket_top + 0.07) {
    color = Bytes(120, 75, 35) * (0.8 + 0.4 * Fractal(p.x * 80, p.y * 80, 2));
    return true;
  }
  if (p.y >= kBalloon.y + kBalloonRadius * 0.8 && p.y < basket_top) {
    const double t = (p.y - (kBalloon.y + kBalloonRadius * 0.8)) / (basket_top - (kBalloon.y + kBalloonRadius * 0.8));
    for (double side : {-1.0, 1.0}) {
      const double rope_x = kBalloon.x + side * (0.6 * kBalloonRadius * (1 - t) + 0.045 * t);
      if (std::abs(p.x - rope_x) < 0.004) {
        color = Bytes(60, 45, 40);
        return true;
      }
    }
  }
  return false;
}

Color ScenePoint(ScreenPoint p) {
  const double hill = HillLine(p.x);
  if (p.y >= hill) {
    const double depth = SmoothStep(hill, 3.0, p.y);
    Color grass = Mix(Bytes(170, 190, 70), Bytes(25, 80, 30), depth);
    grass = grass * (0.8 + 0.4 * Fractal(p.x * 30, p.y * 60, 4));
    // The hill's crest catches the sunset.
    grass = grass + Bytes(90, 50, 10) * SmoothStep(hill + 0.08, hill, p.y);
    return Meadow(p, grass);
  }
  if (p.y >= kHorizon) {
    // The lake mirrors the sky, the mountains and the sun, broken up by
    // ripples that grow towards the shore.
    const double near = (p.y - kHorizon) / (hill - kHorizon + 1e-9);
    const double ripple = (Noise(p.x * 6, p.y * 90) - 0.5) * (0.02 + 0.12 * near);
    const ScreenPoint mirrored{p.x + ripple, 2 * kHorizon - p.y + std::abs(ripple) * 0.3};
    Color reflection = AboveWater(mirrored);
    Color balloon;
    if (BalloonAt(mirrored, balloon)) reflection = balloon;
    return Mix(reflection * 0.8, Bytes(20, 40, 70), 0.2 + 0.3 * near);
  }
  Color balloon;
  if (BalloonAt(p, balloon)) return balloon;
  return AboveWater(p);
}

Color ScenePixel(const ScreenFacts& screen, int px, int py) {
  // 3 x 3 points a pixel: smooth edges, and the fine colour steps that make
  // the picture look like a photograph.
  constexpr int kSub = 3;
  Color sum{0, 0, 0};
  for (int sy = 0; sy < kSub; ++sy) {
    for (int sx = 0; sx < kSub; ++sx) {
      sum = sum + ScenePoint(PointOf(screen, px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub));
    }
  }
  return sum * (1.0 / (kSub * kSub));
}

// --- files -----------------------------------------------------------------

uint8_t ToByte(double v) { return uint8_t(std::lround(Clamp01(v) * 255)); }

template <typename PixelFunction>
bool WritePicture(const std::string& path, const ScreenFacts& screen, PixelFunction pixel) {
  const auto header = retroview::EncodeRgbHeader({int16_t(screen.width_px), int16_t(screen.height_px)});
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.reserve(header.size() + retroview::RgbPixelBytes(screen.width_px, screen.height_px));
  for (int y = 0; y < screen.height_px; ++y) {
    for (int x = 0; x < screen.width_px; ++x) {
      const Color c = pixel(screen, x, y);
      bytes.insert(bytes.end(), {ToByte(c.r), ToByte(c.g), ToByte(c.b)});
    }
  }
  // Whole or not at all: a build stopped half-way must not leave a short
  // picture that looks up to date.
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  // Named by the screen each is drawn for; short, as the viewer's prompt
  // takes at most 65 characters.
  struct Sample {
    const char* file_name;
    retroview::Screen screen;
  };
  static const std::array<Sample, 5> samples{{
      {"640", retroview::Screen::vga},
      {"320", retroview::Screen::vga256},
      {"ega", retroview::Screen::ega},
      {"cga", retroview::Screen::cga},
      {"herc", retroview::Screen::hercules},
  }};
  for (const Sample& sample : samples) {
    const ScreenFacts& screen = FactsOf(sample.screen);
    const std::string card = directory + "/card" + sample.file_name + ".rgb";
    const std::string scene = directory + "/scene" + sample.file_name + ".rgb";
    if (!WritePicture(card, screen, CardPixel) || !WritePicture(scene, screen, ScenePixel)) {
      std::fprintf(stderr, "make_samples: cannot write the samples into %s\n", directory.c_str());
      return 1;
    }
  }
  return 0;
}
