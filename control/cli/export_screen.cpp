#include "control/cli/export_screen.h"

#include <stdexcept>

#include "pc/host/screenshot.h"

namespace retroview {

std::string MainSuffix(ExportFormat format) {
  switch (format) {
    case ExportFormat::pcx: return ".pcx";
    case ExportFormat::vram: return ".vram";
    case ExportFormat::png: break;
  }
  return ".png";
}

std::vector<ExportedFile> ExportScreen(const VideoAdapter& screen, ExportFormat format, int scale,
                                       PaletteFile /*palette*/) {
  std::vector<ExportedFile> files;
  std::string error;
  ExportedFile main{MainSuffix(format), {}};
  if (format != ExportFormat::png || scale > 1 || !EncodeScreenPng(screen, main.bytes, error))
    throw std::runtime_error(error.empty() ? "this format is not written yet" : error);
  files.push_back(std::move(main));
  return files;
}

}  // namespace retroview
