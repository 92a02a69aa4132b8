#include "render/palette/show_image_16.h"

#include "pc/run_end.h"

namespace retroview {

// Placeholder until the popularity renderers land.
void ShowImage16(Viewer& viewer) {
  HostNotice(viewer.pc, "retroview: this display mode is not available yet");
  EndProcess(1);
}

}  // namespace retroview
