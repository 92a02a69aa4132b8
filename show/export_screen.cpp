/*
 * Turns one drawn screen into files held in memory, each a suffix paired with its contents.
 * ExportScreen passes the screen to EncodeScreen, which tints a copy, picks the encoder by format
 * and appends what PaletteFiles makes; an exception on the way comes back as a Failure. The suffix
 * functions depend on the format and palettes alone, so names can be worked out before anything is
 * encoded. The caller's screen is taken by const reference and nothing is kept between calls.
 */
#include "show/export_screen.h"

#include <iterator>

#include "capture/export_gif.h"
#include "capture/export_palette.h"
#include "capture/export_pcx.h"
#include "capture/export_text.h"
#include "capture/screenshot.h"
#include "crt/crt_picture.h"
#include "frames/canvas_png.h"
#include "pc/host/crt_screen.h"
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
    case ExportFormat::ans:
      return ".ans";
    case ExportFormat::bin:
      return ".bin";
    case ExportFormat::xb:
      return ".xb";
    case ExportFormat::png:
      // PNG leaves the switch for the return below it, which also gives the function a value on
      // every path.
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

std::vector<std::string> ExportSuffixes(ExportFormat format, std::span<const PaletteFile> palettes) {
  std::vector<std::string> suffixes;
  // Video memory bypasses MainSuffix, which knows just the first of its names.
  if (format == ExportFormat::vram)
    suffixes = {".vram.bsv", ".plane0.bsv", ".plane1.bsv", ".plane2.bsv", ".plane3.bsv", ".palette", ".dac"};
  else
    suffixes = {MainSuffix(format)};
  // `none` is skipped because its suffix is empty and would stand for a file without an extension;
  // a palette listed twice gives its suffix twice, as PaletteFiles gives its file twice.
  for (const PaletteFile palette : palettes)
    if (palette != PaletteFile::none) suffixes.push_back(PaletteSuffix(palette));
  return suffixes;
}

VideoAdapter TintedScreen(const VideoAdapter& screen, MonitorTint tint) {
  VideoAdapter tinted = screen;
  // Just entry 1 of the copy changes, so colour 0 and the pixels stay as they were drawn.
  if (screen.num_colors == 2 && tint != MonitorTint::white) tinted.screen_colors[1] = TintRgb(tint);
  return tinted;
}

void CrtOutputSize(const VideoAdapter& screen, int scale, const CrtOutput& crt, int& width, int& height) {
  // An explicit size needs both sides positive: 800 x 0 counts as no size and falls through to the
  // scale, or to 1600x1200 where the scale is 0 or less.
  if (crt.width > 0 && crt.height > 0) {
    width = crt.width;
    height = crt.height;
  } else if (scale > 0) {
    // The block may differ in x and y: a 320x200 screen in blocks of 2 by 3 comes out as 640x600.
    const BlockFactors block = ScreenshotBlock(screen, scale);
    width = screen.width_px * block.x;
    height = screen.height_px * block.y;
  } else {
    width = 1600;
    height = 1200;
  }
}

std::vector<uint8_t> CrtPng(const VideoAdapter& screen, MonitorTint tint, int scale, const CrtOutput& crt) {
  Canvas picture;
  // The size must be settled first, since the plan below is made for exactly this width and
  // height.
  CrtOutputSize(screen, scale, crt, picture.width, picture.height);
  const std::array<uint32_t, 256> colors = MonitorColors(screen, tint);
  // Curvature is set for a curved tube alone; any other kind is planned flat. The tint goes both
  // into the choice of monitor and into the colours, so the screen is passed in untinted.
  const CrtPlan plan = PlanCrt(CrtMonitorOf(CrtMonitorOfAdapter(screen, tint)), screen.width_px, screen.height_px,
                               picture.width, picture.height, {.curvature = crt.kind == CrtKind::curved});
  picture.rgb = DrawCrtPicture(plan, CrtScreenOf(screen, colors));
  return CanvasPng(picture);
}

namespace {

// The encoders say why a file cannot be made by throwing: ExportScreen, which
// every front end and the studio's save write through, turns that into its
// failure.
std::vector<ExportFile> EncodeScreen(const VideoAdapter& shown, ExportFormat format, int scale,
                                     std::span<const PaletteFile> palettes, const std::string& name, MonitorTint tint,
                                     const CrtOutput& crt) {
  // The encoders below take no tint, so they get this copy; CrtPng and PaletteFiles are given
  // `shown` because they apply the tint themselves.
  const VideoAdapter screen = TintedScreen(shown, tint);
  std::vector<ExportFile> files;
  switch (format) {
    case ExportFormat::png:
      // PNG is the one format that heeds `crt` and `scale`; the others ignore both.
      files.push_back(
          {MainSuffix(format), crt.kind != CrtKind::off ? CrtPng(shown, tint, scale, crt) : ScreenPng(screen, scale)});
      break;
    case ExportFormat::pcx:
      files.push_back({MainSuffix(format), ScreenPcx(screen)});
      break;
    case ExportFormat::gif:
      files.push_back({MainSuffix(format), ScreenGif(screen)});
      break;
    case ExportFormat::vram:
      // One screen may make several files here, which bring their own suffixes; the assignment
      // loses nothing, as the list is still empty.
      files = VramFiles(screen);
      break;
    case ExportFormat::ans:
      files.push_back({MainSuffix(format), ScreenAnsi(screen, name)});
      break;
    case ExportFormat::bin:
      files.push_back({MainSuffix(format), ScreenBin(screen, name)});
      break;
    case ExportFormat::xb:
      files.push_back({MainSuffix(format), ScreenXbin(screen)});
      break;
  }
  // Appended after the switch so that the picture's file stays first, and moved so that the
  // contents are not copied again.
  std::vector<ExportFile> palette_files = PaletteFiles(shown, palettes, name, tint);
  files.insert(files.end(), std::make_move_iterator(palette_files.begin()),
               std::make_move_iterator(palette_files.end()));
  return files;
}

}  // namespace

// The files follow the order of `palettes`, and `none` adds nothing. There is no catch here, so a
// caller that comes in directly, not through ExportScreen, receives whatever an encoder throws.
std::vector<ExportFile> PaletteFiles(const VideoAdapter& shown, std::span<const PaletteFile> palettes,
                                     const std::string& name, MonitorTint tint) {
  const VideoAdapter screen = TintedScreen(shown, tint);
  std::vector<ExportFile> files;
  for (const PaletteFile palette : palettes) {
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
  }
  return files;
}

Result<std::vector<ExportFile>> ExportScreen(const VideoAdapter& shown, ExportFormat format, int scale,
                                             std::span<const PaletteFile> palettes, const std::string& name,
                                             MonitorTint tint, const CrtOutput& crt) {
  try {
    return EncodeScreen(shown, format, scale, palettes, name, tint, crt);
  } catch (const std::exception& error) {
    // Files already encoded are dropped with the exception, so the caller gets the whole list or
    // none of it. Running out of memory is caught here too, as std::bad_alloc is a std::exception.
    return Failure{error.what()};
  }
}

}  // namespace retroview
