#include "control/picture_hint.h"

#include <cstdint>

#include "format/picture_kinds.h"
#include "io/shown_text.h"

namespace retroview {

void HintAtOtherPicture(Pc& pc, const std::string& name) {
  uint8_t start[kPictureKindBytes];
  const size_t got = DosPeekStart(name, start, sizeof start);
  if (got == 0) return;
  const PictureKind kind = PictureKindOf(start, got);
  if (kind == PictureKind::none) return;
  const std::string shown = ShownText(name);
  HostNotice(pc, "retroview: " + shown + " is a " + std::string(PictureKindName(kind)) + " picture, not an RGB file; " +
                     (CommandLineOpens(kind) ? "to view it, run: retroview " + shown
                                             : "convert it to PNG first, then run: retroview picture.png"));
}

}  // namespace retroview
