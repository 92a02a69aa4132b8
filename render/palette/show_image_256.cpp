#include "render/palette/show_image_256.h"

#include "pc/run_end.h"

namespace retroview {

// Placeholder until the popularity renderers land.
void ShowImage256(Viewer& viewer) {
  HostNotice(viewer.pc, "retroview: this display mode is not available yet");
  EndProcess(1);
}

}  // namespace retroview
