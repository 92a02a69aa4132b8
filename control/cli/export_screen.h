#pragma once
// The files one screen is written as: the picture itself in the chosen
// format, and a palette file beside it when asked for.
#include <string>
#include <vector>

#include "capture/export_vram.h"
#include "control/cli/options.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

// The extension of a format's file where it is one file.
std::string MainSuffix(ExportFormat format);

// Every file of the screen, the picture's first; `name` (NAME.MODE) names
// the palette inside a palette file that has a name. Throws std::exception
// when a file cannot be encoded.
std::vector<ExportFile> ExportScreen(const VideoAdapter& screen, ExportFormat format, int scale, PaletteFile palette,
                                     const std::string& name);

}  // namespace retroview
