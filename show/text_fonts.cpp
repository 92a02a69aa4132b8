#include "show/text_fonts.h"

#include "text/psf_font.h"

namespace retroview {

Result<std::shared_ptr<const CharacterGenerator>> SystemCharacterGenerator() {
  // Read once; every screen of the run shares it, and nothing changes it.
  static const Result<std::shared_ptr<const CharacterGenerator>> fonts =
      []() -> Result<std::shared_ptr<const CharacterGenerator>> {
    auto generator = std::make_shared<CharacterGenerator>();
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

}  // namespace retroview
