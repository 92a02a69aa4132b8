#include "show/export_screen.h"

#include "capture/export_gif.h"
#include "capture/export_palette.h"
#include "capture/export_pcx.h"
#include "capture/screenshot.h"
#include "pc/host/monitor_colors.h"

namespace retroview {

std::string MainSuffix(ExportFormat format) {
  switch (format) {
    case ExportFormat::pcx:
      return ".pcx";
    case ExportFormat::gif:
      return ".gif";
    case ExportFormat::vram:
      return ".vram.bsv";
    case ExportFormat::png:
      break;
  }
  return ".png";
}

std::string PaletteSuffix(PaletteFile palette) {
  switch (palette) {
    case PaletteFile::gpl:
      return ".gpl";
    case PaletteFile::hex:
      return ".hex";
    case PaletteFile::pal:
      return ".pal";
    case PaletteFile::act:
      return ".act";
    case PaletteFile::none:
      break;
  }
  return "";
}

std::vector<std::string> ExportSuffixes(ExportFormat format, PaletteFile palette) {
  std::vector<std::string> suffixes;
  if (format == ExportFormat::vram)
    suffixes = {".vram.bsv", ".plane0.bsv", ".plane1.bsv", ".plane2.bsv", ".plane3.bsv", ".palette", ".dac"};
  else
    suffixes = {MainSuffix(format)};
  if (palette != PaletteFile::none) suffixes.push_back(PaletteSuffix(palette));
  return suffixes;
}

VideoAdapter TintedScreen(const VideoAdapter& screen, MonitorTint tint) {
  VideoAdapter tinted = screen;
  if (screen.num_colors == 2 && tint != MonitorTint::white) tinted.screen_colors[1] = TintRgb(tint);
  return tinted;
}

std::vector<ExportFile> ExportScreen(const VideoAdapter& shown, ExportFormat format, int scale, PaletteFile palette,
                                     const std::string& name, MonitorTint tint) {
  const VideoAdapter screen = TintedScreen(shown, tint);
  std::vector<ExportFile> files;
  switch (format) {
    case ExportFormat::png:
      files.push_back({MainSuffix(format), ScreenPng(screen, scale)});
      break;
    case ExportFormat::pcx:
      files.push_back({MainSuffix(format), ScreenPcx(screen)});
      break;
    case ExportFormat::gif:
      files.push_back({MainSuffix(format), ScreenGif(screen)});
      break;
    case ExportFormat::vram:
      files = VramFiles(screen);
      break;
  }
  switch (palette) {
    case PaletteFile::gpl:
      files.push_back({PaletteSuffix(palette), GimpPalette(screen, name)});
      break;
    case PaletteFile::hex:
      files.push_back({PaletteSuffix(palette), HexPalette(screen)});
      break;
    case PaletteFile::pal:
      files.push_back({PaletteSuffix(palette), JascPalette(screen)});
      break;
    case PaletteFile::act:
      files.push_back({PaletteSuffix(palette), AdobePalette(screen)});
      break;
    case PaletteFile::none:
      break;
  }
  return files;
}

}  // namespace retroview
