/*
 * Turns a drawn screen into the files it is saved as, each an extension with its contents, and
 * writes nothing to disk itself. ExportScreen first encodes the picture in the chosen format, then
 * appends at most one palette file, which keeps the picture in front. The enlargement affects PNG
 * only.
 */
#include "control/cli/export_screen.h"

#include "capture/export_palette.h"
#include "capture/export_pcx.h"
#include "capture/screenshot.h"

namespace retroview {

// PNG leaves the switch by break, so the function ends in a return whatever value comes in.
std::string MainSuffix(ExportFormat format) {
  switch (format) {
    case ExportFormat::pcx:
      return ".pcx";
    case ExportFormat::vram:
      return ".vram.bsv";
    case ExportFormat::png:
      break;
  }
  return ".png";
}

std::vector<ExportFile> ExportScreen(const VideoAdapter& screen, ExportFormat format, int scale, PaletteFile palette,
                                     const std::string& name) {
  std::vector<ExportFile> files;
  switch (format) {
    case ExportFormat::png:
      files.push_back({MainSuffix(format), ScreenPng(screen, scale)});
      break;
    case ExportFormat::pcx:
      files.push_back({MainSuffix(format), ScreenPcx(screen)});
      break;
    case ExportFormat::vram:
      // Assigned, not appended: VramFiles gives a whole list with its own extensions.
      files = VramFiles(screen);
      break;
  }
  switch (palette) {
    case PaletteFile::gpl:
      files.push_back({".gpl", GimpPalette(screen, name)});
      break;
    case PaletteFile::hex:
      files.push_back({".hex", HexPalette(screen)});
      break;
    case PaletteFile::pal:
      files.push_back({".pal", JascPalette(screen)});
      break;
    case PaletteFile::act:
      files.push_back({".act", AdobePalette(screen)});
      break;
    case PaletteFile::none:
      break;
  }
  return files;
}

}  // namespace retroview
