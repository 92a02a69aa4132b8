#pragma once
// The fonts the text modes are drawn in: the system's console fonts at 8, 14
// and 16 lines, read once for the whole run when a text mode is first drawn.
#include <memory>
#include <string>

#include "io/result.h"
#include "pc/hardware/character_generator.h"

namespace retroview {

Result<std::shared_ptr<const CharacterGenerator>> SystemCharacterGenerator();

// The system's fonts with the one of `path` (a PSF file) in place of theirs
// of its height.
Result<std::shared_ptr<const CharacterGenerator>> CharacterGeneratorWith(const std::string& path);

}  // namespace retroview
