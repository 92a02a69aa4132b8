#pragma once
// The files of `--format vram` read back into the screen they hold: the
// memory of the adapter in BSAVE form and the colour registers beside it,
// laid out as export_vram.h says, so that the set opens again as the very
// screen it was written from.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/hardware/video_adapter.h"

namespace retroview {

// The suffix of a set's first file, by which the set is named ("photo.ega"
// for "photo.ega.plane0.bsv"), or an empty view where the path ends in
// none: ".vram.bsv", ".plane0.bsv" or ".bank0a.bsv".
std::string_view FirstVramSuffix(std::string_view path);

// The bytes of the set's file with this suffix, or nothing where it has none.
using VramFileReader = std::function<std::optional<std::vector<uint8_t>>(const std::string& suffix)>;

// The screen of the set whose first file has `first_suffix`, or why there is
// none ("the set has no .palette", ...). A text mode's buffer says nothing of
// the cells it was drawn in, so `text_mode` (from the set's name, nullptr for
// none) is the mode it is read as, drawn by `character_generator`.
struct VramScreen {
  std::optional<VideoAdapter> screen;
  std::string why_not;
};
VramScreen ScreenOfVramSet(std::string_view first_suffix, const VramFileReader& read,
                           const TextGeometry* text_mode = nullptr,
                           std::shared_ptr<const CharacterGenerator> character_generator = {});

}  // namespace retroview
