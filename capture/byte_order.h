#pragma once
// Sixteen-bit fields of the period's file formats, appended to a byte buffer:
// the PC's own little-endian order for PCX and BSAVE, and big-endian for the
// colour table format that came from another platform.
#include <cstdint>
#include <vector>

namespace retroview {

inline void AppendLe16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendBe16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value >> 8));
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
}

}  // namespace retroview
