#pragma once
// The files one screen is written as: the picture itself in the chosen
// format, and a palette file beside it when asked for.
#include <cstdint>
#include <string>
#include <vector>

#include "control/cli/options.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

struct ExportedFile {
  std::string suffix;  // after NAME.MODE: ".png", ".pcx", ".gpl", ...
  std::vector<uint8_t> bytes;
};

// The file extension a format's main file takes.
std::string MainSuffix(ExportFormat format);

// Every file of the screen, the main one first. Throws std::runtime_error
// when a file cannot be encoded.
std::vector<ExportedFile> ExportScreen(const VideoAdapter& screen, ExportFormat format, int scale,
                                       PaletteFile palette);

}  // namespace retroview
