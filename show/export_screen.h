#pragma once
// The files one screen is written as: the picture itself in the chosen
// format, and a palette file beside it when asked for.
#include <span>
#include <string>
#include <vector>

#include "capture/export_vram.h"
#include "io/result.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"

namespace retroview {

// The text forms (ans, bin, xb) are a text mode's alone.
enum class ExportFormat { png, pcx, gif, vram, ans, bin, xb };

// The scale of the PNG a front end saves for a person (the studio's S, the
// page's save): the screen in --scale's blocks, as --scale without a number
// chooses them, which any picture viewer shows in shape; -o writes the exact
// screen unless --scale is given.
inline constexpr int kSavedScale = 1;

enum class PaletteFile { none, gpl, hex, pal, act };

// The extension of a format's file where it is one file.
std::string MainSuffix(ExportFormat format);

// The extension of a palette file; empty for none.
std::string PaletteSuffix(PaletteFile palette);

// Every suffix a screen's files may have in the format, the picture's first:
// for video memory those of every mode, since which of them a mode writes
// is known only once it is drawn.
std::vector<std::string> ExportSuffixes(ExportFormat format, std::span<const PaletteFile> palettes);

// The screen as a monochrome monitor of the tint shows it: a two-colour
// mode's lit colour (colour number 1) is the phosphor's, so that its files
// stay of two colours; any other screen as it is.
VideoAdapter TintedScreen(const VideoAdapter& screen, MonitorTint tint);

// The picture through the monitor (-o --crt): on a flat or a curved tube,
// `width` x `height` (0 x 0: 1600x1200, or the screen's size at --scale).
struct CrtOutput {
  CrtKind kind = CrtKind::off;
  int width = 0, height = 0;
};

// The size of the picture through the monitor.
void CrtOutputSize(const VideoAdapter& screen, int scale, const CrtOutput& crt, int& width, int& height);

// The screen through the monitor of its mode, as a full-colour PNG.
std::vector<uint8_t> CrtPng(const VideoAdapter& screen, MonitorTint tint, int scale, const CrtOutput& crt);

// Every file of the screen, the picture's first (through the monitor where
// `crt` says) and then a palette file of each of `palettes`, in the
// monitor's tint; `name` (NAME.MODE) names the palette inside a palette file
// that has a name. Fails, saying why, where a file cannot be encoded.
Result<std::vector<ExportFile>> ExportScreen(const VideoAdapter& screen, ExportFormat format, int scale,
                                             std::span<const PaletteFile> palettes, const std::string& name,
                                             MonitorTint tint = MonitorTint::white, const CrtOutput& crt = {});

// The palette files alone, as ExportScreen writes them.
std::vector<ExportFile> PaletteFiles(const VideoAdapter& screen, std::span<const PaletteFile> palettes,
                                     const std::string& name, MonitorTint tint = MonitorTint::white);

}  // namespace retroview
