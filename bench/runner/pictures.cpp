/*
 * Supplies the benchmark's input files, drawing them only when needed. A requested size is matched
 * against a fixed set of pictures, then its files are checked by modification time and remade by
 * child programs run through RunTimed, whose timing is ignored. The files in the folder are the
 * only state kept between calls. The ANSI art is computed in memory instead.
 */
#include "runner/pictures.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "runner/environment.h"
#include "runner/timed_run.h"

namespace retroview::bench {
namespace {

namespace fs = std::filesystem;

// A missing file counts as stale, while a missing maker throws, since only the first lookup takes
// an error code. Equal times count as current.
bool UpToDate(const fs::path& file, const fs::path& maker) {
  std::error_code error;
  const auto made = fs::last_write_time(file, error);
  if (error) return false;
  return made >= fs::last_write_time(maker);
}

// The child's standard error goes to /dev/null, so the exception carries only how it ended.
void Make(const std::vector<std::string>& argv, const std::string& what) {
  TimedJob job;
  job.stages = {argv};
  job.environment = HeadlessEnvironment();
  const TimedResult made = RunTimed(job);
  if (!made.succeeded) throw std::runtime_error("cannot make " + what + ": " + made.failure);
}

}  // namespace

std::vector<BenchPicture> AllPictures() {
  return {{"noise", 800, 32767}, {"photo", 4000, 3000}, {"photo", 640, 480}, {"photo", 320, 200}, {"photo", 1, 1}};
}

std::vector<BenchPicture> PicturesOfSizes(const std::string& sizes) {
  std::vector<BenchPicture> chosen;
  std::istringstream list(sizes);
  std::string size;
  // Results follow the order of the list, repeats included; an empty string gives no pictures.
  while (std::getline(list, size, ',')) {
    bool found = false;
    for (const BenchPicture& picture : AllPictures()) {
      if (picture.Size() != size) continue;
      chosen.push_back(picture);
      found = true;
    }
    if (!found) throw std::runtime_error("no benchmark picture of size " + size);
  }
  return chosen;
}

PictureFiles EnsurePicture(const BenchPicture& picture, const std::string& dir, const std::string& generator,
                           const std::string& rgbconv, bool with_png) {
  fs::create_directories(dir);
  const fs::path base = fs::path(dir) / picture.Name();
  PictureFiles files{picture.Name() + ".rgb", picture.Name() + ".ppm", with_png ? picture.Name() + ".png" : ""};
  if (!UpToDate(fs::path(dir) / files.rgb, generator) || !UpToDate(fs::path(dir) / files.ppm, generator))
    Make({generator, picture.kind, std::to_string(picture.width), std::to_string(picture.height), base.string()},
         files.rgb);
  // Compared with the RGB file, not the generator, so this must follow the step above: a redrawn
  // RGB file makes the PNG stale too.
  if (with_png && !UpToDate(fs::path(dir) / files.png, fs::path(dir) / files.rgb))
    Make({rgbconv, (fs::path(dir) / files.rgb).string(), (fs::path(dir) / files.png).string()}, files.png);
  return files;
}

std::string MadeFromPhoto(const std::string& dir, int width, int height, const std::string& file,
                          const std::string& command, const std::string& generator, const std::string& rgbconv) {
  const PictureFiles files = EnsurePicture({"photo", width, height}, dir, generator, rgbconv, false);
  const std::string path = dir + "/" + file;
  if (!fs::exists(path)) {
    std::string line = command;
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"FILE", path}, {"PPM", dir + "/" + files.ppm}})
      for (size_t at; (at = line.find(name)) != std::string::npos;) line.replace(at, name.size(), value);
    Make({"/bin/sh", "-c", line}, path);
  }
  return path;
}

std::string TallAnsiArt(int lines) {
  std::string art;
  for (int line = 0; line < lines; ++line) {
    for (int column = 0; column < 80; column += 4) {
      const int n = line * 7 + column;
      art += "\x1b[" + std::to_string(n % 2) + ";" + std::to_string(30 + n % 8) + ";" + std::to_string(40 + n / 8 % 8) +
             "m";
      for (int k = 0; k < 4; ++k) art += static_cast<char>(k == 3 ? 'A' + n % 26 : 0xB0 + (n + k) % 48);
    }
    art += "\x1b[0m\r\n";
  }
  return art;
}

}  // namespace retroview::bench
