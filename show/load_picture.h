#pragma once
// The pictures of the command line, looked at once and made into the RGB
// file of each screen they are shown on.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/picture_kinds.h"
#include "format/screens.h"
#include "picture/convert.h"
#include "picture/text_art.h"
#include "show/draw_in_mode.h"

namespace retroview {

// The screen whose fitted picture stands for the picture itself where it is
// shown beside its screens (the original): the largest of square pixels.
inline constexpr Screen kOriginalScreen = Screen::vga;

struct LoadedPicture {
  std::string argument;  // as given: a path, or "-"
  std::string name;      // for messages and titles
  bool is_rgb_file = false;
  // Standard input's bytes (or a picture given in memory), which can be read
  // only once, held once for all the frames of an animation; a file is read
  // from the disk again for each screen, a few rows at a time.
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::map<Screen, MemoryFile> fitted;  // made on first use
  int signal_fd = -1;                   // a signal ends a read that waits
  Treatment treatment;                  // the light the fit averages in, the adjustments
  std::string load_failure;             // why it could not be read; empty: it could
  PictureKind kind = PictureKind::rgb;  // as its first bytes say
  int frames = 1;                       // of the animation whose frame treatment.frame it is
  // Each frame's delay in hundredths of a second, where there are several.
  std::shared_ptr<const std::vector<uint16_t>> frame_delays;
  // How often the animation is played over, as its file says (0: for
  // ever); nothing: once.
  std::optional<uint16_t> loop_count;
  // Found beside the one picture given, in its folder: looked at (LoadPicture,
  // CountFrames) only when first shown.
  bool beside_given = false;
  bool looked_at = true;
  std::vector<uint32_t> color_numbers;  // an indexed picture's palette, in order
  // Text art's cells, read once: a text mode shows them as they are, and
  // the record the art ends with names its title and author.
  std::shared_ptr<const TextArt> text_art;
};

// Looks at the picture's first bytes (reads standard input whole for "-"),
// or says why it cannot be read.
Result<Done> LoadPicture(LoadedPicture& picture);
// The same for a picture whose bytes are in memory already, held as
// standard input's are: `total_bytes` where more came than are held.
Result<Done> LoadPictureBytes(LoadedPicture& picture, std::vector<uint8_t> bytes,
                              std::optional<uint64_t> total_bytes = std::nullopt);

// How many frames an animated GIF has, and the delay of each, read without
// unpacking their pixels; any other picture has one. Throws the RunEnd of a
// termination signal that ended the counting.
void CountFrames(LoadedPicture& picture);

// The picture's name with its frame where it is one of an animation's:
// "dance.gif frame 2/12".
std::string NameWithFrame(const LoadedPicture& picture);

// Makes the RGB files of several screens in one reading of the picture,
// where that saves reading it again for each; the reason when it cannot be.
// Throws the RunEnd of a termination signal that ended the reading.
Result<Done> PrepareScreens(LoadedPicture& picture, const std::vector<const ScreenFacts*>& screens);

// The RGB file that shows the picture on the screen, or the reason why not.
// Throws the RunEnd of a termination signal that ended the reading.
Result<PictureSource> SourceForScreen(LoadedPicture& picture, const ScreenFacts& screen);

}  // namespace retroview
