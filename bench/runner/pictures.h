#pragma once
// The benchmark's pictures, drawn on demand by make_bench_pictures into a
// folder of the build, and kept there for later runs.
#include <string>
#include <vector>

namespace retroview::bench {

struct BenchPicture {
  std::string kind;  // "noise" or "photo", see make_bench_pictures.c
  int width = 0, height = 0;
  std::string Size() const { return std::to_string(width) + "x" + std::to_string(height); }
  std::string Name() const { return kind + "-" + Size(); }  // short: the prompt keeps 65 characters
};

// The files of one picture: the RGB file and the same pixels as binary PPM
// and as PNG (the PNG only where a peer needs one).
struct PictureFiles {
  std::string rgb, ppm, png;
};

// Tall noise (the screen shows about 1 % of it), a large photo, a photo of
// the VGA screen's size, one of the 256-colour screen's size, and a single
// pixel (where start-up is all there is).
std::vector<BenchPicture> AllPictures();

// The pictures of the given sizes ("800x32767,640x480"); throws
// std::runtime_error naming a size that is not among them.
std::vector<BenchPicture> PicturesOfSizes(const std::string& sizes);

// Draws what is missing or older than the generator in `dir` (the PNG only
// when `with_png`, made by rgbconv) and names the files, relative to `dir`.
PictureFiles EnsurePicture(const BenchPicture& picture, const std::string& dir, const std::string& generator,
                           const std::string& rgbconv, bool with_png);

// ANSI art of `lines` lines of 80 cells: blocks, shades, line characters
// and letters in every colour, the colours changed every few cells, as
// drawn art changes them.
std::string TallAnsiArt(int lines);

// The photo of the size as a PPM (drawn as EnsurePicture draws it), made
// into `file` in `dir` by the shell command `command` (FILE and PPM stand for
// the two paths) unless it is there; the file's path.
std::string MadeFromPhoto(const std::string& dir, int width, int height, const std::string& file,
                          const std::string& command, const std::string& generator, const std::string& rgbconv);

}  // namespace retroview::bench
