#include "capture/export_vram.h"

#include <stdexcept>

#include "capture/bit_plane.h"
#include "capture/byte_order.h"

namespace retroview {
namespace {

constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kColorTextSegment = 0xB800;
constexpr uint16_t kGraphicsSegment = 0xA000;

const uint8_t* RowOf(const VideoAdapter& adapter, int y) {
  return &adapter.memory[static_cast<size_t>(y) * static_cast<size_t>(adapter.width_px)];
}

// Two-colour memory of `banks` interleaved banks of 2000h bytes: row y in bank
// y mod banks, at its row y div banks.
std::vector<uint8_t> InterleavedMemory(const VideoAdapter& adapter, int banks) {
  const size_t row_bytes = BitPlaneRowBytes(adapter.width_px);
  std::vector<uint8_t> memory(static_cast<size_t>(banks) * 0x2000, 0);
  for (int y = 0; y < adapter.height_px; ++y)
    PackBitPlaneRow(RowOf(adapter, y), adapter.width_px, 0,
                    &memory[0x2000 * static_cast<size_t>(y % banks) + row_bytes * static_cast<size_t>(y / banks)]);
  return memory;
}

std::vector<uint8_t> PlaneMemory(const VideoAdapter& adapter, int plane) {
  const size_t row_bytes = BitPlaneRowBytes(adapter.width_px);
  std::vector<uint8_t> memory(row_bytes * static_cast<size_t>(adapter.height_px));
  for (int y = 0; y < adapter.height_px; ++y)
    PackBitPlaneRow(RowOf(adapter, y), adapter.width_px, plane, &memory[row_bytes * static_cast<size_t>(y)]);
  return memory;
}

bool SameDac(const std::array<DacEntry, 256>& a, const std::array<DacEntry, 256>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
  return true;
}

std::vector<uint8_t> DacBytes(const VideoAdapter& adapter) {
  std::vector<uint8_t> bytes;
  for (const DacEntry& entry : adapter.dac) bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
  return bytes;
}

}  // namespace

std::vector<uint8_t> BsaveImage(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) {
  if (bytes.size() > 0xFFFF) throw std::invalid_argument("a BSAVE image holds at most 65535 bytes");
  std::vector<uint8_t> image{0xFD};
  AppendLe16(image, segment);
  AppendLe16(image, offset);
  AppendLe16(image, static_cast<uint16_t>(bytes.size()));
  image.insert(image.end(), bytes.begin(), bytes.end());
  return image;
}

std::vector<ExportFile> VramFiles(const VideoAdapter& adapter) {
  const ScreenFacts* screen = FindScreenOfMode(adapter.mode);
  if (screen == nullptr || adapter.width_px != screen->width_px || adapter.height_px != screen->height_px ||
      adapter.memory.size() != static_cast<size_t>(adapter.width_px) * static_cast<size_t>(adapter.height_px))
    throw std::invalid_argument("no graphics screen to write as video memory");
  switch (adapter.mode) {
    case VideoMode::hercules_720x348:
      return {{".vram.bsv", BsaveImage(kMonochromeSegment, 0, InterleavedMemory(adapter, 4))}};
    case VideoMode::cga_640x200:
      return {{".vram.bsv", BsaveImage(kColorTextSegment, 0, InterleavedMemory(adapter, 2))}};
    case VideoMode::ega_640x350:
    case VideoMode::vga_640x480: {
      std::vector<ExportFile> files;
      for (int plane = 0; plane < 4; ++plane)
        files.push_back(
            {".plane" + std::to_string(plane) + ".bsv", BsaveImage(kGraphicsSegment, 0, PlaneMemory(adapter, plane))});
      files.push_back({".palette", {adapter.palette_registers.begin(), adapter.palette_registers.end()}});
      // A VGA program that loaded colours of its own into the DAC needs them
      // loaded again; the mode set's own DAC needs no file.
      if (adapter.mode == VideoMode::vga_640x480 && !SameDac(adapter.dac, PowerOnDac(adapter.mode)))
        files.push_back({".dac", DacBytes(adapter)});
      return files;
    }
    case VideoMode::mcga_320x200:
      return {{".vram.bsv", BsaveImage(kGraphicsSegment, 0, adapter.memory)}, {".dac", DacBytes(adapter)}};
    case VideoMode::text_80x25:
      break;
  }
  throw std::invalid_argument("no graphics screen to write as video memory");
}

}  // namespace retroview
