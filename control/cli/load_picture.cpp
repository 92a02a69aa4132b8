/*
 * Reads each picture once and then supplies, screen by screen, the RGB data that a road draws
 * from. LoadPicture must run first, since it sets the name, the bytes and the RGB flag that
 * SourceForScreen relies on. Fitted versions stay in the picture's map, so a second mode on the
 * same screen reuses them.
 */
#include "control/cli/load_picture.h"

#include "picture/decode.h"
#include "picture/picture.h"
#include "picture/read_input.h"
#include "picture/screen_file.h"

namespace retroview {

std::optional<std::string> LoadPicture(LoadedPicture& picture) {
  picture.name = picture.argument == "-" ? "standard input" : picture.argument;
  try {
    picture.bytes = ReadInput(picture.argument);
  } catch (const PictureError& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "not enough memory to read it";
  }
  // An RGB file from the disk is read by the road itself, as the dialogue
  // reads it; from standard input it can only be held in memory.
  picture.is_rgb_file = SniffInputFormat(picture.bytes) == InputFormat::kRgb && OtherFormatName(picture.bytes) == nullptr;
  if (picture.is_rgb_file && picture.argument != "-") picture.bytes = {};
  return std::nullopt;
}

std::optional<std::string> SourceForScreen(LoadedPicture& picture, const ScreenFacts& screen, PictureSource& source) {
  // Cleared first, so that no path or memory of an earlier picture is left beside the new one.
  source = {};
  source.name = picture.name;
  if (picture.is_rgb_file) {
    if (picture.argument == "-") {
      // An RGB file is the same for every screen, so one copy is kept under the first screen asked
      // for; begin() finds it whichever screen comes next.
      if (picture.fitted.empty()) picture.fitted[screen.screen] = std::make_shared<const std::vector<uint8_t>>(picture.bytes);
      source.memory = picture.fitted.begin()->second;
    } else {
      source.path = picture.argument;
    }
    return std::nullopt;
  }
  // Looking the screen up adds an empty entry when there is none. A failure below erases it again,
  // after which this reference must not be used.
  MemoryFile& fitted = picture.fitted[screen.screen];
  if (fitted == nullptr) {
    try {
      fitted = std::make_shared<const std::vector<uint8_t>>(RgbFileForScreen(picture.bytes, screen));
    } catch (const PictureError& error) {
      picture.fitted.erase(screen.screen);
      return error.what();
    } catch (const std::bad_alloc&) {
      picture.fitted.erase(screen.screen);
      return "not enough memory to fit it to the screen";
    }
  }
  source.memory = fitted;
  return std::nullopt;
}

}  // namespace retroview
