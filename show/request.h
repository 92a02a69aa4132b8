#pragma once
// What a front end asks the show layer for: the machine the screens are
// drawn on, how a picture's colours are brought to a screen's, colour 0 of
// CGA's four-colour modes, and how a picture is fitted and adjusted.
#include "pc/host/settings.h"
#include "picture/convert.h"
#include "render/picture_look.h"

namespace retroview {

// The palette chosen for the picture and the period's ordered dither,
// unless asked for otherwise (the dialogue's palette is the popular rule).
inline constexpr PictureLook kUsualLook = {PaletteRule::picked, Dither::ordered};

struct ShowRequest {
  MachineSettings settings;
  PictureLook look = kUsualLook;
  int background = 0;  // 0..15, or kAutoBackground
  Treatment treatment;
};

}  // namespace retroview
