/*
 * Character generators are put together here from three fonts, 8, 14 and 16 lines high. The
 * system's set is loaded once and handed out as a shared pointer to const; a set with a font of
 * the user's is a changed copy of it.
 */
#include "show/text_fonts.h"

#include "text/psf_font.h"

namespace retroview {

Result<std::shared_ptr<const CharacterGenerator>> SystemCharacterGenerator() {
  // Read once; every screen of the run shares it, and nothing changes it.
  static const Result<std::shared_ptr<const CharacterGenerator>> fonts =
      []() -> Result<std::shared_ptr<const CharacterGenerator>> {
    auto generator = std::make_shared<CharacterGenerator>();
    // All three must load: the first that fails makes the whole result a Failure, which is kept as
    // well, so later calls return it without trying again.
    for (const auto& [height, font] :
         {std::pair{8, &generator->font8}, std::pair{14, &generator->font14}, std::pair{16, &generator->font16}}) {
      Result<GlyphFont> loaded = LoadTextFont(height);
      if (!loaded) return Failure{"the text modes' font " + loaded.why()};
      *font = std::move(*loaded);
    }
    return std::shared_ptr<const CharacterGenerator>(std::move(generator));
  }();
  return fonts;
}

Result<std::shared_ptr<const CharacterGenerator>> CharacterGeneratorWith(const std::string& path) {
  const Result<PsfFont> font = LoadPsfFont(path);
  if (!font) return Failure{font.why()};
  const int height = font->font.height;
  // Checked before the system's fonts are asked for, and relied on below, where a height neither 8
  // nor 14 is taken as 16.
  if (height != 8 && height != 14 && height != 16)
    return Failure{"its glyphs are " + std::to_string(height) + " lines high; the text modes' are 8, 14 or 16"};
  const Result<std::shared_ptr<const CharacterGenerator>> system = SystemCharacterGenerator();
  if (!system) return Failure{system.why()};
  // Copied because screens may share the system's generator.
  auto generator = std::make_shared<CharacterGenerator>(**system);
  GlyphFont& replaced = height == 8 ? generator->font8 : height == 14 ? generator->font14 : generator->font16;
  replaced = font->font;
  return std::shared_ptr<const CharacterGenerator>(std::move(generator));
}

}  // namespace retroview
