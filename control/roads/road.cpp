#include "control/roads/road.h"

#include "control/roads/show_image_16.h"
#include "control/roads/show_image_256.h"
#include "control/roads/show_image_direct.h"

namespace retroview {

const RoadSteps& RoadOf(Road road) {
  switch (road) {
    case Road::palette16:
      return ShowImage16;
    case Road::palette256:
      return ShowImage256;
    case Road::direct:
      break;
  }
  return ShowImageDirect;
}

}  // namespace retroview
