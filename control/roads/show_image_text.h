#pragma once
// The text road: the picture shown in one of the adapter's text modes. Its
// rows are read into a band of one cell's height; each full band becomes a
// row of cells (the glyph and the two colours that look nearest the band's
// cell, text/picture_as_text.h), written to the text buffer, which the
// adapter's character generator draws.
#include "control/roads/road.h"

namespace retroview {

extern const RoadSteps ShowImageText;

}  // namespace retroview
