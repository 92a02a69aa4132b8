// The page's build has no Little CMS, and needs none: the browser decodes
// the pictures that carry colour profiles (PNG, JPEG, WebP, AVIF) and hands
// the core their pixels, so the core's own decoders never meet a profile.
// (The page asks the browser for the stored values, without its colour
// conversion: a picture with a profile other than sRGB shows there as its
// values are, where the viewer makes them sRGB first.)
#include "picture/color_profile.h"

namespace retroview {

std::unique_ptr<RowSink> ToSrgb(const ColorDescription&, int, RowSink&) { return nullptr; }

std::vector<uint32_t> ColorNumbersToSrgb(const ColorDescription&, std::vector<uint32_t> colors) { return colors; }

}  // namespace retroview
