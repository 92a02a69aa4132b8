#pragma once
// The picture formats, one row each: what a format is called, the file
// extensions and MIME types it goes by, and whether the viewer's command line
// and rgbconv read it. The sniffer's dispatch (picture/decode.cpp), the help
// texts, the dialogue's hint, the desktop entry, the package description,
// the bash completion, the studio's file dialog and the page all read this
// table; a new format is its kind, a row here, the rule that tells it by its
// first bytes (picture_kinds.h) and its decoder.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/ascii.h"
#include "format/picture_kinds.h"

namespace retroview {

struct PictureFormat {
  PictureKind kind;
  std::string_view name{};                       // in messages: "is a PNG picture"
  std::string_view listed_name{};                // in the lists of formats read; empty: the name
  std::string_view note{};                       // after it in the help: "its first frame"
  std::array<std::string_view, 6> extensions{};  // lower case, without the dot
  std::array<std::string_view, 3> mime_types{};
  bool opened = true;            // read by the command line and rgbconv
  bool browser_decodes = false;  // the page has the browser decode it
  // Shown by the desktop's own thumbnailers; the others are ours to show.
  bool desktop_thumbnails = true;
};

inline constexpr std::array<PictureFormat, 15> kPictureFormats = {{
    {.kind = PictureKind::png,
     .name = "PNG",
     .extensions = {"png"},
     .mime_types = {"image/png"},
     .browser_decodes = true},
    {.kind = PictureKind::jpeg,
     .name = "JPEG",
     .extensions = {"jpg", "jpeg", "jpe", "jfif"},
     .mime_types = {"image/jpeg"},
     .browser_decodes = true},
    {.kind = PictureKind::gif,
     .name = "GIF",
     .note = "its first frame",
     .extensions = {"gif"},
     .mime_types = {"image/gif"},
     .browser_decodes = true},
    {.kind = PictureKind::bmp, .name = "BMP", .extensions = {"bmp", "dib"}, .mime_types = {"image/bmp"}},
    {.kind = PictureKind::tiff,
     .name = "TIFF",
     .note = "its first page",
     .extensions = {"tif", "tiff"},
     .mime_types = {"image/tiff"}},
    {.kind = PictureKind::webp,
     .name = "WebP",
     .extensions = {"webp"},
     .mime_types = {"image/webp"},
     .browser_decodes = true},
    {.kind = PictureKind::heic,
     .name = "HEIC",
     .extensions = {"heic", "heif"},
     .mime_types = {"image/heic", "image/heif"}},
    {.kind = PictureKind::avif,
     .name = "AVIF",
     .extensions = {"avif"},
     .mime_types = {"image/avif"},
     .browser_decodes = true},
    {.kind = PictureKind::pcx,
     .name = "PCX",
     .extensions = {"pcx"},
     .mime_types = {"image/vnd.zbrush.pcx", "image/x-pcx"}},
    // The paint programs' own, which desktops do not show by themselves.
    {.kind = PictureKind::ilbm,
     .name = "IFF",
     .listed_name = "IFF ILBM/PBM",
     .extensions = {"lbm", "iff", "ilbm"},
     .mime_types = {"image/x-ilbm", "image/x-iff"},
     .desktop_thumbnails = false},
    {.kind = PictureKind::pnm,
     .name = "PPM/PGM",
     .listed_name = "binary PPM/PGM",
     .extensions = {"ppm", "pgm", "pnm"},
     .mime_types = {"image/x-portable-pixmap", "image/x-portable-graymap", "image/x-portable-anymap"}},
    // Text art: told by a signature (XBin, iCE Draw, TundraDraw), else by
    // its SAUCE record or else by these extensions; no MIME type is claimed
    // (".bin" is anyone's).
    {.kind = PictureKind::text_art,
     .name = "text art",
     .listed_name = "ANSI/BIN/XBin/ADF/IDF/TND text art",
     .extensions = {"ans", "bin", "xb", "adf", "idf", "tnd"},
     .desktop_thumbnails = false},
    // The dialogue's own file, told by being none of the others.
    {.kind = PictureKind::rgb,
     .name = "RGB",
     .extensions = {"rgb"},
     .mime_types = {"image/x-retroview-rgb"},
     .desktop_thumbnails = false},
    // Known, so that they are said as what they are, but not read.
    {.kind = PictureKind::other_pnm, .name = "plain-text PPM/PGM, PBM or PAM", .opened = false},
    {.kind = PictureKind::video, .name = "video", .opened = false},
}};

constexpr const PictureFormat& FormatOf(PictureKind kind) {
  for (const PictureFormat& format : kPictureFormats)
    if (format.kind == kind) return format;
  return kPictureFormats.front();  // every kind has its row (checked below)
}

constexpr bool EveryKindHasItsRow() {
  for (const PictureFormat& format : kPictureFormats)
    if (&FormatOf(format.kind) != &format) return false;
  return FormatOf(PictureKind::video).kind == PictureKind::video;
}
static_assert(EveryKindHasItsRow());

constexpr std::string_view PictureKindName(PictureKind kind) {
  return kind == PictureKind::rgb ? std::string_view() : FormatOf(kind).name;
}

// The kind a file name's extension (in any case) names: ".png" PNG,
// ".jpg" JPEG and so on, ".rgb" the RGB file; nothing for an extension of no
// picture format.
constexpr std::optional<PictureKind> PictureKindOfName(std::string_view name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  const std::string_view extension = name.substr(dot + 1);
  for (const PictureFormat& format : kPictureFormats)
    for (const std::string_view known : format.extensions)
      if (!known.empty() && SameNameIgnoringCase(known, extension)) return format.kind;
  return std::nullopt;
}

// Whether the viewer's command line and rgbconv open pictures of the kind
// rather than as the RGB file the dialogue reads.
constexpr bool CommandLineOpens(PictureKind kind) { return kind != PictureKind::rgb && FormatOf(kind).opened; }

// The extensions of every file the viewer reads, RGB files too, in the
// table's order.
inline std::vector<std::string_view> ReadExtensions() {
  std::vector<std::string_view> extensions;
  for (const PictureFormat& format : kPictureFormats)
    if (format.opened)
      for (const std::string_view extension : format.extensions)
        if (!extension.empty()) extensions.push_back(extension);
  return extensions;
}

// The formats they open besides RGB files, for messages: "PNG, JPEG, ...,
// binary PPM/PGM".
inline std::string OpenedFormats() {
  std::string list;
  for (const PictureFormat& format : kPictureFormats) {
    if (!CommandLineOpens(format.kind)) continue;
    if (!list.empty()) list += ", ";
    list += format.listed_name.empty() ? format.name : format.listed_name;
  }
  return list;
}

// The same for the help, with their notes and the RGB file last: "a PNG,
// JPEG, GIF (its first frame), ..., binary PPM/PGM or RGB file".
inline std::string FormatsInHelp() {
  std::string list = "a ";
  for (const PictureFormat& format : kPictureFormats) {
    if (!CommandLineOpens(format.kind)) continue;
    if (list.size() > 2) list += ", ";
    list += format.listed_name.empty() ? format.name : format.listed_name;
    if (!format.note.empty()) list += " (" + std::string(format.note) + ")";
  }
  return list + " or " + std::string(FormatOf(PictureKind::rgb).name) + " file";
}

}  // namespace retroview
