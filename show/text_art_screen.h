#pragma once
// Text art on the screens of the modes: in a text mode its cells written
// into the adapter's text buffer as they are, a screen of them at a time (a
// program that showed such art did just that); in a graphics mode the same
// rows drawn as a picture and fitted. Art taller than a screen is scrolled
// through a row of cells at a time.
#include <memory>
#include <string>

#include "format/modes.h"
#include "io/result.h"
#include "pc/hardware/video_adapter.h"
#include "pc/host/settings.h"
#include "picture/text_art.h"

namespace retroview {

// How many rows of the art one screen of the mode shows: a text mode's own
// rows; in a graphics mode as many as fill the VGA's text screen (400
// lines) in the art's font, so that art of 80x25 cells in the usual font
// is one whole screen, as it was made to be.
int TextArtScreenRows(const TextArt& art, const ModeFacts& mode);

// The first row a screen can start at and still be full: 0 for art no
// taller than a screen.
int LastTextArtRow(const TextArt& art, const ModeFacts& mode);

// The art's rows from `first_row` in the text mode: its cells in the
// mode's font (the art's own where it has one of that height) and in its
// colours, blink or bright backgrounds as the art's record or
// `bright_background` asks. Cells beyond the screen's columns are not shown.
Result<VideoAdapter> TextArtInMode(const MachineSettings& settings, const TextArt& art, int first_row,
                                   const ModeFacts& mode, bool bright_background);

// The rows of the art a graphics mode's screen shows from `first_row`, as
// the picture is drawn and fitted: a screen's worth, the last of them full.
TextArtRows GraphicsTextArtRows(const TextArt& art, int first_row);

// What the art's SAUCE record says of it, for a title: "“Title” by Author,
// 80 columns, IBM VGA font, iCE colours"; each part only where the record
// gives it; "" without a record.
std::string SauceShown(const TextArt& art);

}  // namespace retroview
