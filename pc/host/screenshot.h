#pragma once
// The screenshot: the adapter's screen as an indexed-colour PNG at the mode's
// own resolution, the palette the colours shown now in colour-number order,
// the smallest bit depth that holds them, and a pHYs chunk giving the pixel
// aspect of the 4:3 screen so that picture viewers show it as the CRT did.
#include <cstdint>
#include <string>

#include "format/screens.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

// Writes the file whole or not at all (temporary name, then rename). On
// failure returns false and says why in `error`.
[[nodiscard]] bool WriteScreenshot(const VideoAdapter& adapter, const std::string& path, std::string& error);

}  // namespace retroview
