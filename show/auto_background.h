#pragma once
// --background auto for CGA's four-colour modes: of the sixteen colours the
// colour select register can give colour 0, the one whose palette mixes the
// picture's colours most closely, as the eye sees a dither from afar.
#include "show/draw_in_mode.h"

namespace retroview {

// 0..15; 0 (black) for a picture that cannot be read.
int ChooseBackground(const PictureSource& source, const ModeFacts& mode);

}  // namespace retroview
