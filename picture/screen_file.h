#pragma once
// A picture made into the RGB file that shows it on one of the five screens,
// in memory: what the viewer's command line hands to the emulated PC.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/screens.h"
#include "picture/convert.h"
#include "picture/input_stream.h"

namespace retroview {

// The bytes `rgbconv --fit NAME --pad` writes for the picture: fitted to the
// screen and centred on black at its full size. An RGB file (anything that is
// not a PNG, a JPEG or a binary PPM/PGM, nor a picture format known by name)
// is given back as it is, unfitted, for the dialogue's own rules to show.
// Throws PictureError, whose message goes after the picture's name.
// The picture is read as it comes: shrinking a large one holds a few of its
// rows, never the whole.
// `treatment`: the light of the fit, the adjustments, and whether the picture
// is never shrunk while decoded (Treatment::full_decoding).
std::vector<uint8_t> RgbFileForScreen(std::span<const uint8_t> picture_bytes, const ScreenFacts& screen,
                                      const Treatment& treatment = {});

// The same for several screens at once: a picture file is read once where it
// can be (one stored upright), and its RGB files come in the screens' order.
// An RGB file is given back as it is for each.
std::vector<std::vector<uint8_t>> RgbFilesForScreens(const std::string& path,
                                                     std::span<const ScreenFacts* const> screens, int signal_fd = -1,
                                                     const Treatment& treatment = {});
// The same for a picture in memory.
std::vector<std::vector<uint8_t>> RgbFilesForScreens(std::span<const uint8_t> picture_bytes,
                                                     std::span<const ScreenFacts* const> screens,
                                                     const Treatment& treatment = {});

// The same for a picture file; "-" reads standard input (which can be read
// only once: keep its bytes for another screen). A signal arriving on
// `signal_fd` (-1: none) while the input keeps a read waiting, or between
// two buffers of it, ends the reading with PictureInterrupted.
std::vector<uint8_t> RgbFileForScreen(const std::string& path, const ScreenFacts& screen, int signal_fd = -1,
                                      const Treatment& treatment = {});

// An indexed picture's palette in the order of its colour numbers
// (PictureDecoder::color_numbers), read from its header; empty for a picture
// of no palette, an RGB file, or one that cannot be read (which is said when
// it is fitted).
std::vector<uint32_t> PictureColorNumbers(PictureStream& stream);

}  // namespace retroview
