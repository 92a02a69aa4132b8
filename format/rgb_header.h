#pragma once
// The RGB file's header: the picture's width, then its height, each a signed
// 16-bit little-endian number; the rows follow, top first, three bytes (red,
// green, blue) a pixel. Everything that reads or writes RGB files takes the
// header from here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace retroview {

inline constexpr size_t kRgbHeaderBytes = 4;
// The widest and tallest picture the header can describe.
inline constexpr int kMaxRgbSidePx = 32767;

struct RgbHeader {
  int16_t width_px = 0;
  int16_t height_px = 0;
};

constexpr int16_t DecodeRgbInt16(uint8_t low, uint8_t high) {
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

constexpr RgbHeader DecodeRgbHeader(const std::array<uint8_t, kRgbHeaderBytes>& bytes) {
  return {DecodeRgbInt16(bytes[0], bytes[1]), DecodeRgbInt16(bytes[2], bytes[3])};
}

constexpr std::array<uint8_t, kRgbHeaderBytes> EncodeRgbHeader(const RgbHeader& header) {
  const auto width = static_cast<uint16_t>(header.width_px);
  const auto height = static_cast<uint16_t>(header.height_px);
  return {static_cast<uint8_t>(width & 0xff), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height & 0xff),
          static_cast<uint8_t>(height >> 8)};
}

// The bytes a picture of width x height takes after the header; the
// dimensions are the header's own, never negative here.
constexpr size_t RgbPixelBytes(int width_px, int height_px) {
  return 3 * static_cast<size_t>(width_px) * static_cast<size_t>(height_px);
}

// The header of an RGB file held whole in memory; nothing where the bytes
// are too few for one.
constexpr std::optional<RgbHeader> RgbFileHeader(std::span<const uint8_t> file) {
  if (file.size() < kRgbHeaderBytes) return std::nullopt;
  return DecodeRgbHeader({file[0], file[1], file[2], file[3]});
}

// Where the pixel at (x, y) of a picture `width_px` wide starts in its file.
constexpr size_t RgbPixelAt(int width_px, int x, int y) {
  return kRgbHeaderBytes + RgbPixelBytes(width_px, y) + 3 * static_cast<size_t>(x);
}

}  // namespace retroview
