#include "capture/export_vram.h"

#include <algorithm>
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

// CGA's four colours: even rows from 0000h, odd rows from 2000h, two bits a
// pixel.
std::vector<uint8_t> InterleavedFourColorMemory(const VideoAdapter& adapter) {
  const size_t row_bytes = TwoBitRowBytes(adapter.width_px);
  std::vector<uint8_t> memory(2 * 0x2000, 0);
  for (int y = 0; y < adapter.height_px; ++y)
    PackTwoBitRow(RowOf(adapter, y), adapter.width_px,
                  &memory[0x2000 * static_cast<size_t>(y % 2) + row_bytes * static_cast<size_t>(y / 2)]);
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

// The 640x480 frame as the card's 64 KB window at A000h shows it, bank after
// bank. A BSAVE length holds at most 65535 bytes, one short of a bank, so
// each bank comes as its two halves: A000:0000 and A000:8000.
std::vector<ExportFile> BankFiles(const VideoAdapter& adapter) {
  std::vector<ExportFile> files;
  constexpr size_t kHalf = 0x8000;
  for (size_t start = 0, bank = 0; start < adapter.memory.size(); start += 2 * kHalf, ++bank)
    for (size_t half = 0; half < 2 && start + half * kHalf < adapter.memory.size(); ++half) {
      const size_t from = start + half * kHalf, to = std::min(from + kHalf, adapter.memory.size());
      files.push_back({".bank" + std::to_string(bank) + (half == 0 ? "a" : "b") + ".bsv",
                       BsaveImage(kGraphicsSegment, static_cast<uint16_t>(half * kHalf),
                                  std::span<const uint8_t>(adapter.memory).subspan(from, to - from))});
    }
  files.push_back({".dac", DacBytes(adapter)});
  return files;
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
    case VideoMode::vga_640x480:
    case VideoMode::ega_320x200:
    case VideoMode::ega_640x200: {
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
    case VideoMode::cga_320x200:
    case VideoMode::cga_320x200_alt:
      // The mode control and colour select registers, as OUT 3D8h and 3D9h
      // write them.
      return {{".vram.bsv", BsaveImage(kColorTextSegment, 0, InterleavedFourColorMemory(adapter))},
              {".ports", {adapter.cga_mode_control, adapter.cga_color_select}}};
    case VideoMode::svga_640x480:
      return BankFiles(adapter);
    case VideoMode::mcga_320x200:
      return {{".vram.bsv", BsaveImage(kGraphicsSegment, 0, adapter.memory)}, {".dac", DacBytes(adapter)}};
    case VideoMode::text_cga_40x25:
    case VideoMode::text_cga_80x25:
    case VideoMode::text_ega_80x25:
    case VideoMode::text_vga_80x25:
    case VideoMode::text_vga_80x50:
      // The text buffer itself, a character and an attribute a cell; the
      // pixels are the character generator's.
      return {{".vram.bsv", BsaveImage(kColorTextSegment, 0, adapter.text_memory)}};
    case VideoMode::text_80x25:
      break;
  }
  throw std::invalid_argument("no graphics screen to write as video memory");
}

}  // namespace retroview
