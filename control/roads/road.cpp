/*
 * Maps a Road value to its table of step functions and runs them in order, turning a thrown
 * ProgramStop into an ordinary return value.
 */
#include "control/roads/road.h"

#include "control/roads/show_image_16.h"
#include "control/roads/show_image_256.h"
#include "control/roads/show_image_direct.h"
#include "control/roads/show_image_fixed.h"
#include "control/roads/show_image_text.h"

namespace retroview {

const RoadSteps& RoadOf(Road road) {
  switch (road) {
    case Road::palette16:
      return ShowImage16;
    case Road::palette256:
      return ShowImage256;
    case Road::fixed:
      return ShowImageFixed;
    case Road::text:
      return ShowImageText;
    case Road::direct:
      break;
  }
  // Road::direct breaks out to here, as would a value matching no case.
  return ShowImageDirect;
}

ProgramEnd RunRoad(Viewer& viewer, const RoadNarration& narration) {
  const RoadSteps& road = RoadOf(viewer.choice.road);
  // A stop skips whatever is left: after one in count, neither after_count nor draw runs.
  try {
    road.open(viewer);
    if (road.count != nullptr) {
      if (narration.before_count != nullptr) narration.before_count(viewer);
      road.count(viewer);
      if (narration.after_count != nullptr) narration.after_count(viewer);
    }
    road.draw(viewer);
  } catch (ProgramStop& stop) {
    return std::move(stop.end);
  }
  return {};
}

}  // namespace retroview
