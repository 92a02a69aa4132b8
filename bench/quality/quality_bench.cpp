// quality_bench: how close each mode's screen comes to the picture, beside
// the peers that quantise the same fitted picture, and how long the palette
// choice takes. Prints Markdown tables.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/quality/screen_distance.h"
#include "format/modes.h"
#include "format/screens.h"
#include "pc/hardware/video_adapter.h"
#include "picture/decode.h"
#include "picture/encode.h"
#include "picture/input_stream.h"
#include "picture/orientation.h"
#include "runner/environment.h"
#include "runner/pictures.h"
#include "runner/statistics.h"
#include "runner/timed_run.h"

namespace retroview::bench {
namespace {

namespace fs = std::filesystem;

// The defaults named in this text are written by hand. The values themselves stand in Options,
// kSkimagePictures and DefaultPictures, so a change there needs a matching change here.
constexpr const char* kUsage =
    "Usage: quality_bench [--modes LIST] [--pictures FILE,...] [--contenders LIST] [--rounds N]\n"
    "                     [--samples] [--no-speed]\n"
    "Fits each picture to each mode's screen, lets the viewer and the installed\n"
    "peers draw it, and measures how far each screen is from the picture (linear\n"
    "light, Gaussian blur of sigma one screen pixel, Oklab distance x 100: mean\n"
    "and 99th percentile). Then times the palette choice: the viewer on a\n"
    "picture already fitted, with the default palette against the popularity\n"
    "rule, in alternated rounds.\n"
    "\n"
    "  --modes LIST       the modes measured (default: the palette modes, the\n"
    "                     fixed-palette ones and vga-text, beside chafa)\n"
    "  --pictures LIST    the pictures (default: the photographs of\n"
    "                     python3-skimage's data folder and those among Debian's\n"
    "                     wallpapers, mate-backgrounds' nature folder)\n"
    "  --samples          the landscape and the test card of the samples too\n"
    "  --contenders LIST  only these columns, by their labels (default: all;\n"
    "                     for example retroview,pngquant)\n"
    "  --rounds N         timed rounds of the speed part (default 11)\n"
    "  --no-speed         leave the speed part out\n";

// These are the places where the Debian packages put their pictures. A file or folder that is not
// there is passed over by DefaultPictures, so a machine with one of the two packages still
// measures something.
constexpr const char* kSkimageData = "/usr/lib/python3/dist-packages/skimage/data";
constexpr const char* kWallpaperPhotos = "/usr/share/backgrounds/mate/nature";
constexpr const char* kSkimagePictures[] = {"astronaut.png",       "coffee.png", "chelsea.png",           "rocket.jpg",
                                            "motorcycle_left.png", "ihc.png",    "hubble_deep_field.jpg", "retina.jpg"};

// A list given on the command line replaces the default list as a whole; it does not add to it.
// The order of the modes is also the order in which their tables are printed.
struct Options {
  std::vector<std::string> modes = {"vga256",   "vga",        "ega",           "svga",     "cga4",
                                    "cga4-low", "cga4-warm",  "cga4-warm-low", "cga4-alt", "cga4-alt-low",
                                    "ega320",   "ega640x200", "vga-text"};
  // Empty means that Main fills it from DefaultPictures. An explicit list therefore leaves
  // --samples without effect, as that option is looked at in DefaultPictures alone. The first
  // picture serves for the speed part too.
  std::vector<std::string> pictures;
  std::vector<std::string> contenders;  // labels; empty: all
  // Counted without the warm-up round, so 11 runs a job twelve times.
  int rounds = 11;
  bool speed = true;
  bool samples = false;
};

// Empty items are dropped: "vga,,ega," gives vga and ega. An empty text gives an empty list, which
// for --pictures means the default pictures and for --contenders every contender.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves the loop's own index on, so that the value is not read again as an option. An option
    // that stands last without its value throws, and main turns that into a message and status 1.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--modes") {
      options.modes = SplitList(value());
    } else if (arg == "--pictures") {
      options.pictures = SplitList(value());
    } else if (arg == "--contenders") {
      options.contenders = SplitList(value());
    } else if (arg == "--rounds") {
      // At least one timed round, as a median needs a value: 0 and -3 both become 1. A text that
      // is no number makes std::stoi throw, which ends the program through main.
      options.rounds = std::max(1, std::stoi(value()));
    } else if (arg == "--no-speed") {
      options.speed = false;
    } else if (arg == "--samples") {
      options.samples = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      throw std::runtime_error("unknown option " + arg + " (see --help)");
    }
  }
  return options;
}

// Reads the source pictures and the contenders' screens alike. The decoder knows the size once it
// is open, which lets the collector be set up before the rows arrive. The orientation comes last
// because it is applied to the picture as a whole.
Picture ReadPicture(const std::string& path) {
  // Declared before the decoder that is opened on it, so it is destroyed after it.
  PictureStream stream;
  OpenPictureStream(path, -1, stream);
  const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream);
  PictureCollector collector(decoder->size);
  decoder->ReadRows(collector);
  Picture picture = std::move(collector.picture);
  ApplyOrientation(picture, decoder->orientation);
  return picture;
}

void WritePng(const Picture& picture, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  // The encoder holds no file of its own: it hands its bytes to this function, which captures the
  // stream by reference, so the stream must outlive the encoder.
  PngEncoder encoder(
      [&file](const void* data, size_t size) { file.write(static_cast<const char*>(data), long(size)); });
  encoder.Start({picture.width_px, picture.height_px});
  // The rows lie packed, three bytes a pixel without padding, so row y begins at y * width * 3.
  // The factors are made size_t first so that a large picture does not overflow int.
  for (int y = 0; y < picture.height_px; ++y) encoder.Row(&picture.rgb[size_t(y) * size_t(picture.width_px) * 3]);
  encoder.Finish();
  // A stream keeps its failed state, so one check here covers a file that could not be opened as
  // well as a write that failed along the way.
  if (!file) throw std::runtime_error("cannot write " + path);
}

// Walks PATH in order and gives the first hit, as a shell would, but skips empty entries, which a
// shell takes for the current folder. Without PATH in the environment nothing is found.
std::optional<std::string> Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream stream(path != nullptr ? path : "");
  for (std::string dir; std::getline(stream, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// The modes a contender is for: every one, every graphics mode, those that
// take their colours from the picture, those whose colours are fixed by the
// adapter, or the text modes.
enum class ModeKind { every, graphics, picked, fixed, text };

// One way of drawing a screen: the viewer with some options, or a peer.
// `command` gets the original picture, the fitted picture as a PNG, the
// screen's facts, the mode, the output path and, for a fixed-palette mode, a
// PNG of its colours, and gives the argv; `then`, where there is one, the
// programs its output goes through (a pipeline) to the screen at the path.
struct Contender {
  // More than a heading: it is the key of ModeResult's maps, the word --contenders is compared
  // with, and the name PrintTargets looks up. It must be unique and free of commas, and renaming
  // one means changing the targets too.
  std::string label;
  std::function<std::vector<std::string>(const std::string& original, const std::string& fitted_png,
                                         const ScreenFacts& screen, const std::string& mode, const std::string& output,
                                         const std::string& palette_png)>
      command;
  // MeasureMode compares this with the kind it works out for the mode; a contender that does not
  // fit gets no column in that mode's table.
  ModeKind for_modes = ModeKind::picked;
  // Null for a contender that writes the screen by itself; MeasureMode tests for that before it
  // calls.
  std::function<std::vector<std::vector<std::string>>(const std::string& output)> then;
};

// The order here is the order of the columns. The viewer's own entries are there in any case, a
// peer only where its program is found in PATH. A peer that is not installed has no column, and
// PrintTargets then leaves out the targets set against it.
std::vector<Contender> Contenders() {
  std::vector<Contender> contenders;
  // Works in two steps: the options are fixed here, the paths and the mode come when MeasureMode
  // calls the function returned. That function captures the options by value, since the parameter
  // is gone by then.
  auto viewer = [](std::vector<std::string> options) {
    return [options](const std::string& original, const std::string&, const ScreenFacts&, const std::string& mode,
                     const std::string& output, const std::string&) {
      std::vector<std::string> argv = {RETROVIEW_BINARY, "-m", mode, "-o", output};
      argv.insert(argv.end(), options.begin(), options.end());
      // The viewer gets the original and not the fitted PNG, so its own fitting is part of what
      // its distance measures, while the peers start from the fitted picture.
      argv.push_back(original);
      return argv;
    };
  };
  contenders.push_back({"retroview", viewer({}), ModeKind::every, nullptr});
  contenders.push_back({"--dither diffusion", viewer({"--dither", "diffusion"}), ModeKind::graphics, nullptr});
  contenders.push_back({"--dither none", viewer({"--dither", "none"}), ModeKind::graphics, nullptr});
  contenders.push_back({"--fit-light srgb", viewer({"--fit-light", "srgb"}), ModeKind::graphics, nullptr});
  contenders.push_back({"--bright-background", viewer({"--bright-background"}), ModeKind::text, nullptr});
  contenders.push_back({"--glyphs blocks", viewer({"--glyphs", "blocks"}), ModeKind::text, nullptr});
  contenders.push_back({"--colors popular", viewer({"--colors", "popular"}), ModeKind::picked, nullptr});
  contenders.push_back({"--colors popular --fit-light srgb", viewer({"--colors", "popular", "--fit-light", "srgb"}),
                        ModeKind::picked, nullptr});
  // The lambda below captures the path by value, because it is called long after this variable has
  // gone out of scope.
  if (const auto pngquant = Which("pngquant"))
    contenders.push_back({"pngquant",
                          [pngquant](const std::string&, const std::string& fitted, const ScreenFacts& screen,
                                     const std::string&, const std::string& output, const std::string&) {
                            // pngquant takes the number of colours ahead of the file. It is the
                            // screen's number, so both sides have equally many colours to spend.
                            return std::vector<std::string>{
                                *pngquant, "--force", "--output", output, std::to_string(screen.num_colors), fitted};
                          },
                          ModeKind::picked, nullptr});
  // Debian's own name for ImageMagick 6's program is tried first, the common name after it.
  if (const auto convert = Which("convert-im6.q16") ? Which("convert-im6.q16") : Which("convert")) {
    contenders.push_back(
        {"ImageMagick -colors",
         [convert](const std::string&, const std::string& fitted, const ScreenFacts& screen, const std::string&,
                   const std::string& output, const std::string&) {
           return std::vector<std::string>{*convert, fitted, "-colors", std::to_string(screen.num_colors), output};
         },
         ModeKind::picked, nullptr});
    // Floyd-Steinberg named, as it is ImageMagick's default for -remap, so
    // that a site's own default cannot change what is compared.
    contenders.push_back({"ImageMagick -remap",
                          [convert](const std::string&, const std::string& fitted, const ScreenFacts&,
                                    const std::string&, const std::string& output, const std::string& palette) {
                            // The palette picture exists only for modes with fixed colours.
                            // ModeKind::fixed keeps this contender to those modes, so the file has
                            // been written by the time it is read here.
                            return std::vector<std::string>{*convert, fitted,  "-dither", "FloydSteinberg",
                                                            "-remap", palette, output};
                          },
                          ModeKind::fixed, nullptr});
  }
  // The terminal picture tool on the same cells, 80x25 of the fitted picture
  // (stretched, as the fitted picture is already the screen's shape), its
  // sixteen colours and block elements made the adapter's cells and drawn
  // by the viewer's own text renderer in the same font.
  if (const auto chafa = Which("chafa"))
    contenders.push_back({"chafa",
                          [chafa](const std::string&, const std::string& fitted, const ScreenFacts&, const std::string&,
                                  const std::string&, const std::string&) {
                            // chafa is given no output file: it writes to standard output, the
                            // start of the pipeline that `then` continues. Its sixteen colours
                            // come as the escape codes ansi_cells turns into the adapter's
                            // numbers.
                            return std::vector<std::string>{*chafa,      "--size",           "80x25",     "-c",  "16",
                                                            "--symbols", "half+block+space", "--stretch", fitted};
                          },
                          ModeKind::text,
                          [](const std::string& output) {
                            // The 80 and 25 must agree with chafa's --size above: ansi_cells drops
                            // characters beyond its columns and rows and leaves cells that got
                            // none as spaces. The viewer reads the cells from standard input,
                            // named by "-", and is the stage that writes the screen.
                            return std::vector<std::vector<std::string>>{
                                {ANSI_CELLS_BINARY, "80", "25"},
                                {RETROVIEW_BINARY, "-m", "vga-text", "-o", output, "-"}};
                          }});
  return contenders;
}

// Gives a pointer into kModes, not a copy, so there is nothing to free. Null is a normal answer,
// since a mode may be known by its screen's name alone, and the callers test for it.
const ModeFacts* FactsOfMode(const std::string& mode) {
  for (const ModeFacts& facts : kModes)
    if (facts.name == mode) return &facts;
  return nullptr;
}

// Three steps, from the surest to the loosest: the table of modes, a screen of exactly this name,
// a screen whose name comes before a dash. The exact names are all tried before the first prefix,
// so a prefix cannot win over a screen of that very name. Null when none fits.
const ScreenFacts* ScreenOfMode(const std::string& mode) {
  if (const ModeFacts* facts = FactsOfMode(mode)) return &FactsOf(facts->screen);
  // Otherwise the screen the name is, or begins with.
  for (const ScreenFacts& screen : kScreens)
    if (mode == screen.name) return &screen;
  // The dash is part of the comparison so that a longer name is not taken for a shorter one:
  // "vga256" does not begin with "vga-".
  for (const ScreenFacts& screen : kScreens)
    if (mode.starts_with(std::string(screen.name) + "-")) return &screen;
  return nullptr;
}

// The colours a fixed-palette mode shows, as the adapter shows them after
// its mode set (and the colour select register): none for the others.
std::vector<uint32_t> FixedColors(const std::string& mode) {
  const ModeFacts* facts = FactsOfMode(mode);
  // An empty list is also the sign by which MeasureMode tells that a mode's colours are not fixed.
  if (facts == nullptr || facts->road != Road::fixed) return {};
  std::vector<uint32_t> colors;
  // A colour select value of 0 or more means a four-colour mode, whose colours follow from that
  // register and the mode control. A negative one means that the mode shows all sixteen RGBI
  // colours, taken in order below.
  if (facts->color_select >= 0) {
    // BIOS mode 5 is the CGA's 320x200 mode with the colour burst off, and the burst bit has a say
    // in which four colours appear, so it is passed along with the register.
    const uint8_t mode_control = facts->bios_mode == 0x05 ? kCgaBurstOff : 0;
    for (const uint8_t rgbi : CgaFourColors(mode_control, static_cast<uint8_t>(facts->color_select)))
      colors.push_back(RgbiColorRgb(rgbi));
  } else {
    for (uint8_t rgbi = 0; rgbi < 16; ++rgbi) colors.push_back(RgbiColorRgb(rgbi));
  }
  return colors;
}

// The palette as a picture of one row, a pixel a colour, for -remap.
void WritePalettePng(const std::vector<uint32_t>& colors, const std::string& path) {
  // A colour is packed as red, green, blue from the high byte down: 0xAA5500 becomes the bytes
  // 170, 85, 0. Four colours make a picture of 4x1 pixels and 12 bytes.
  Picture palette;
  palette.width_px = static_cast<int>(colors.size());
  palette.height_px = 1;
  for (const uint32_t color : colors)
    palette.rgb.insert(palette.rgb.end(), {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                                           static_cast<uint8_t>(color)});
  WritePng(palette, path);
}

// The distance counts only where `measured` is true. It stays false when the program failed, left
// no output or drew a screen of another size, and such a cell is printed as "-".
struct Cell {
  bool measured = false;
  Distance distance;
};

// For printing only: two decimals, so 0.876 reads "0.88". The comparisons with the targets are
// made on the unrounded numbers.
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// `labels` keeps the order of the columns, which the maps lose, as they sort by label. A label
// missing from `average` means that at least one picture has no measurement for it.
struct ModeResult {
  std::vector<std::string> labels;
  std::map<std::string, std::vector<Cell>> cells;  // by label, one per picture
  std::map<std::string, Distance> average;
};

// Fits each picture once, lets every contender that takes part draw it, and compares each screen
// with that same fitted reference. A contender that fails costs its own cell, not the run; a mode
// whose screen is unknown throws.
ModeResult MeasureMode(const std::string& mode, const std::vector<std::string>& pictures,
                       const std::vector<Contender>& contenders, const fs::path& work) {
  const ScreenFacts* screen = ScreenOfMode(mode);
  if (screen == nullptr) throw std::runtime_error("no screen known for mode " + mode);
  const std::vector<uint32_t> fixed_colors = FixedColors(mode);
  const ModeFacts* facts = FactsOfMode(mode);
  // The order of the tests matters, as the first that holds decides. A mode counts as picking its
  // colours only if it bears its screen's own name and the screen has at least 16 colours. What is
  // left over is `graphics`, which no peer is listed for, so only the viewer's columns remain.
  const ModeKind kind = facts != nullptr && facts->road == Road::text      ? ModeKind::text
                        : !fixed_colors.empty()                            ? ModeKind::fixed
                        : screen->num_colors >= 16 && mode == screen->name ? ModeKind::picked
                                                                           : ModeKind::graphics;
  // A picked mode, for example, is drawn by the contenders marked every, picked and graphics; a
  // text mode by those marked every and text. The result also settles the labels below, so both
  // loops must use this one test.
  const auto takes_part = [kind](const Contender& contender) {
    return contender.for_modes == ModeKind::every || contender.for_modes == kind ||
           (contender.for_modes == ModeKind::graphics && kind != ModeKind::text);
  };
  // One path for all modes, written over by each fixed one. The other modes pass it on too, but
  // their contenders leave that argument unused.
  const std::string palette_png = (work / "palette.png").string();
  if (!fixed_colors.empty()) WritePalettePng(fixed_colors, palette_png);
  ModeResult result;
  for (const Contender& contender : contenders)
    if (takes_part(contender)) result.labels.push_back(contender.label);
  for (size_t p = 0; p < pictures.size(); ++p) {
    const Picture original = ReadPicture(pictures[p]);
    ScreenArea area;
    // The area comes from the same call as the reference, and both go to ScreenDistance below, so
    // they must belong to the same picture.
    const LinearPicture reference = FitReference(original, *screen, area);
    const std::string fitted_png = (work / "fitted.png").string();
    // The peers thus start from an 8-bit sRGB version of the very picture they are measured
    // against.
    WritePng(ToSrgb(reference), fitted_png);
    for (const Contender& contender : contenders) {
      if (!takes_part(contender)) continue;
      const std::string output = (work / "screen.png").string();
      // The contenders share this path. Without the removal, a program that ended well but wrote
      // nothing would be credited with the screen of the one before it.
      fs::remove(output);
      TimedJob job;
      job.stages = {contender.command(pictures[p], fitted_png, *screen, mode, output, palette_png)};
      // The later stages are added after the first, so the job runs as one pipeline and counts as
      // failed or succeeded as a whole.
      if (contender.then)
        for (std::vector<std::string>& stage : contender.then(output)) job.stages.push_back(std::move(stage));
      job.environment = HeadlessEnvironment();
      const TimedResult run = RunTimed(job);
      Cell cell;
      if (run.succeeded && fs::exists(output)) {
        const Picture shown = ReadPicture(output);
        // The distance is taken between screens of equal size, so an output of other dimensions
        // stays unmeasured and is not scaled to fit.
        if (shown.width_px == screen->width_px && shown.height_px == screen->height_px) {
          cell.measured = true;
          cell.distance = ScreenDistance(reference, ToLinear(shown), area);
        }
      }
      // Added even when nothing was measured: PrintMode finds a cell by the picture's index, so a
      // cell left out would shift the later ones to the wrong rows.
      result.cells[contender.label].push_back(cell);
    }
  }
  for (const std::string& label : result.labels) {
    Distance sum;
    int count = 0;
    for (const Cell& cell : result.cells[label])
      if (cell.measured) {
        sum.mean += cell.distance.mean;
        sum.p99 += cell.distance.p99;
        ++count;
      }
    // An average needs all the pictures. A contender that failed on the hardest one would
    // otherwise look better than the rest; with 9 of 10 measured it gets none. The test for 0
    // keeps an empty list from dividing by zero.
    if (count == int(pictures.size()) && count > 0) result.average[label] = {sum.mean / count, sum.p99 / count};
  }
  return result;
}

// Must be given the list of pictures the result was measured with, since row p takes cell p of
// every column.
void PrintMode(const std::string& mode, const std::vector<std::string>& pictures, const ModeResult& result) {
  std::cout << "\n### " << mode << ": distance from the picture (mean / 99th percentile)\n\n| picture |";
  for (const std::string& label : result.labels) std::cout << " " << label << " |";
  std::cout << "\n|---|";
  // One more separator than the one already printed for the column of names; a Markdown table
  // needs as many as it has headings.
  for (size_t i = 0; i < result.labels.size(); ++i) std::cout << "---|";
  std::cout << "\n";
  for (size_t p = 0; p < pictures.size(); ++p) {
    std::cout << "| " << fs::path(pictures[p]).stem().string() << " |";
    for (const std::string& label : result.labels) {
      const Cell& cell = result.cells.at(label)[p];
      std::cout << " " << (cell.measured ? Figure(cell.distance.mean) + " / " + Figure(cell.distance.p99) : "-")
                << " |";
    }
    std::cout << "\n";
  }
  std::cout << "| **average** |";
  for (const std::string& label : result.labels) {
    // Looked up with find because a missing average is an ordinary case, shown as "-".
    const auto found = result.average.find(label);
    std::cout << " "
              << (found != result.average.end()
                      ? "**" + Figure(found->second.mean) + " / " + Figure(found->second.p99) + "**"
                      : "-")
              << " |";
  }
  std::cout << "\n";
}

// The targets the palette choice is held to, where both sides were measured.
void PrintTargets(const std::map<std::string, ModeResult>& results) {
  // `mean_factor` is the largest allowed quotient of our mean and the peer's: 0.9 asks for a
  // distance at least a tenth smaller, 1.1 allows one up to a tenth larger. `p99_too` adds a
  // second row, where our 99th percentile may not exceed the peer's.
  struct Target {
    std::string mode, ours, peer;
    double mean_factor;
    bool p99_too;
  };
  // The names must match the labels in Contenders letter for letter; one that does not would drop
  // its row without a message.
  std::vector<Target> targets = {
      {"vga256", "retroview", "pngquant", 0.9, true}, {"svga", "retroview", "pngquant", 0.9, true},
      {"vga", "retroview", "pngquant", 1.1, false},   {"ega", "retroview", "--colors popular", 0.75, false},
      {"vga-text", "retroview", "chafa", 0.8, false},
  };
  // Taken from the table of modes, so a new fixed-palette mode gets its target without a change
  // here: a mean no larger than that of ImageMagick's -remap.
  for (const ModeFacts& facts : kModes)
    if (facts.road == Road::fixed)
      targets.push_back({std::string(facts.name), "retroview", "ImageMagick -remap", 1.0, false});
  std::cout << "\n### Targets\n\n| mode | measured | target | met |\n|---|---|---|---|\n";
  for (const Target& target : targets) {
    const auto mode = results.find(target.mode);
    if (mode == results.end()) continue;
    const auto ours = mode->second.average.find(target.ours), peer = mode->second.average.find(target.peer);
    // No row at all where one side has no average, be it that the peer is not installed, was left
    // out by --contenders or failed on a picture.
    if (ours == mode->second.average.end() || peer == mode->second.average.end()) continue;
    // With means of 1.80 and 2.25 this is 0.80, which meets a factor of 0.90. The unrounded value
    // decides, so 0.904 is printed as 0.90 and still gives "no".
    const double ratio = ours->second.mean / peer->second.mean;
    std::cout << "| " << target.mode << " | mean " << Figure(ours->second.mean) << " = " << Figure(ratio) << " x "
              << target.peer << " | <= " << Figure(target.mean_factor) << " x | "
              << (ratio <= target.mean_factor ? "yes" : "no") << " |\n";
    if (target.p99_too)
      std::cout << "| " << target.mode << " | p99 " << Figure(ours->second.p99) << ", " << target.peer << " "
                << Figure(peer->second.p99) << " | <= " << target.peer << " | "
                << (ours->second.p99 <= peer->second.p99 ? "yes" : "no") << " |\n";
  }
}

// The picture fitted to the screen as an RGB file of the screen's size, so
// that the viewer scales nothing.
void WriteFittedRgb(const std::string& picture, const ScreenFacts& screen, const std::string& rgb) {
  // Needed for the call alone; nothing is compared here.
  ScreenArea area;
  // The same fitting that MeasureMode uses for its reference, turned to 8-bit sRGB.
  const Picture fitted = ToSrgb(FitReference(ReadPicture(picture), screen, area));
  std::ofstream file(rgb, std::ios::binary);
  RgbEncoder encoder(
      [&file](const void* data, size_t size) { file.write(static_cast<const char*>(data), long(size)); });
  encoder.Start({fitted.width_px, fitted.height_px});
  for (int y = 0; y < fitted.height_px; ++y) encoder.Row(&fitted.rgb[size_t(y) * size_t(fitted.width_px) * 3]);
  encoder.Finish();
}

// The median wall time of each job, run in alternated rounds after a
// warm-up round; nothing where one failed.
std::optional<std::vector<double>> AlternatedMedians(const std::vector<TimedJob>& jobs, int rounds) {
  // One list a job, in the order of `jobs`. The medians come back in that order too, and the
  // callers pick them by position.
  std::vector<std::vector<double>> times(jobs.size());
  // Round -1 is the warm-up, run but not recorded. Going through all the jobs in every round
  // spreads a slow change in the machine's speed over them alike, where running one job to its end
  // first would charge it to a single one.
  for (int round = -1; round < rounds; ++round)
    for (size_t j = 0; j < jobs.size(); ++j) {
      const TimedResult run = RunTimed(jobs[j]);
      // One failure, even in the warm-up, gives up all the medians, since the callers compare the
      // jobs with one another.
      if (!run.succeeded) return std::nullopt;
      if (round >= 0) times[j].push_back(run.wall_ms);
    }
  std::vector<double> medians;
  for (const std::vector<double>& t : times) medians.push_back(Median(t));
  return medians;
}

// The text modes' speed: a photo already fitted to the 80x25 screen drawn
// in cells over all 256 glyphs (and over the blocks alone), and a 2,000-line
// ANSI file opened and written whole, 80 screens of it, beside one screen
// of it. (Its first screen shown in the studio: terminal_latency
// --ansi-lines 2000.)
void PrintTextSpeed(const std::string& picture, int rounds, const fs::path& work) {
  const ScreenFacts& screen = FactsOf(Screen::vga_text);
  const std::string rgb = (work / "fitted-text.rgb").string();
  WriteFittedRgb(picture, screen, rgb);
  const std::string tall = (work / "tall.ans").string(), one = (work / "one.ans").string();
  // The stream is a temporary that is closed at the end of the statement, so the file is complete
  // before a job reads it. At 25 lines a screen, 2,000 lines make 80 screens.
  std::ofstream(tall, std::ios::binary) << TallAnsiArt(2000);
  std::ofstream(one, std::ios::binary) << TallAnsiArt(25);
  const std::string output = (work / "text-speed.png").string();
  // The jobs all write to the same output. That does no harm, as they run one after another and
  // the picture itself is not looked at.
  const auto job = [&](std::vector<std::string> options, const std::string& input) {
    TimedJob timed;
    timed.stages = {{RETROVIEW_BINARY, "-m", "vga-text", "-o", output}};
    timed.stages[0].insert(timed.stages[0].end(), options.begin(), options.end());
    timed.stages[0].push_back(input);
    timed.environment = HeadlessEnvironment();
    return timed;
  };
  // The order of the jobs here fixes the indices 0 to 3 used for the rows below.
  const auto medians =
      AlternatedMedians({job({}, rgb), job({"--glyphs", "blocks"}, rgb), job({}, tall), job({}, one)}, rounds);
  std::cout << "\n### Text mode speed (medians of " << rounds << " alternated whole runs, ms)\n\n"
            << "| run | median | target | met |\n|---|---|---|---|\n";
  if (!medians) {
    std::cout << "| (a run failed) | - | - | - |\n";
    return;
  }
  // A target of 0 means that there is none: the figure is printed for information and its last two
  // columns stay blank.
  const auto row = [](const std::string& what, double ms, double target) {
    std::cout << "| " << what << " | " << Figure(ms) << " | " << (target > 0 ? "<= " + Figure(target) : "") << " | "
              << (target > 0 ? (ms <= target ? "yes" : "no") : "") << " |\n";
  };
  row(fs::path(picture).stem().string() + " fitted, to 80x25 cells over all 256 glyphs", (*medians)[0], 50);
  row("the same over the blocks and shades (--glyphs blocks)", (*medians)[1], 0);
  row("2,000-line ANSI file opened and written whole (80 screens, one PNG)", (*medians)[2], 0);
  row("its first 25 lines alone (one screen)", (*medians)[3], 0);
}

// The time the palette choice adds: the viewer writing the screen of a
// picture already fitted (an RGB file of the screen's size, so nothing is
// scaled), default against the popularity rule, alternated.
void PrintSpeed(const std::vector<std::string>& modes, const std::string& picture, int rounds, const fs::path& work) {
  // The same test that makes a mode `picked` in MeasureMode, where text and fixed modes are sorted
  // out before it. The two should change together.
  const auto has_palette = [](const std::string& mode) {
    const ScreenFacts* screen = ScreenOfMode(mode);
    return screen != nullptr && screen->num_colors >= 16 && mode == screen->name;
  };
  // Without such a mode the heading would stand over an empty table.
  if (std::none_of(modes.begin(), modes.end(), has_palette)) return;
  std::cout
      << "\n### Palette choice time (" << fs::path(picture).stem().string() << ", medians of " << rounds
      << " alternated runs, ms)\n\n| mode | screen | --colors popular | default | added |\n|---|---|---|---|---|\n";
  for (const std::string& mode : modes) {
    if (!has_palette(mode)) continue;
    const ScreenFacts* screen = ScreenOfMode(mode);
    const std::string rgb = (work / "fitted.rgb").string();
    // Written anew for each mode, since the file must have the size of that mode's screen;
    // otherwise the viewer's scaling would enter the times.
    WriteFittedRgb(picture, *screen, rgb);
    const std::string output = (work / "speed.png").string();
    auto job = [&](bool popular) {
      TimedJob timed;
      timed.stages = {{RETROVIEW_BINARY, "-m", mode, "-o", output}};
      if (popular) timed.stages[0].insert(timed.stages[0].end(), {"--colors", "popular"});
      timed.stages[0].push_back(rgb);
      timed.environment = HeadlessEnvironment();
      return timed;
    };
    // The popularity rule first, then the default, as the indices below expect.
    const auto medians = AlternatedMedians({job(true), job(false)}, rounds);
    // A failed run costs this mode its figures, but the other modes still get theirs.
    if (!medians) {
      std::cout << "| " << mode << " | " << screen->width_px << "x" << screen->height_px << " | - | - | - |\n";
      continue;
    }
    // Both times are of whole runs, so starting the program, reading the picture and writing the
    // PNG are in each and largely cancel out in c - p. With 41.20 and 55.70 the added time is
    // 14.50; it is negative where the default is the quicker one.
    const double p = (*medians)[0], c = (*medians)[1];
    std::cout << "| " << mode << " | " << screen->width_px << "x" << screen->height_px << " | " << Figure(p) << " | "
              << Figure(c) << " | " << Figure(c - p) << " |\n";
  }
}

// Photographs nobody here made, so that nothing is tuned to pictures of its
// own: python3-skimage's and the nature photographs among Debian's
// wallpapers (mate-backgrounds), in name order.
std::vector<std::string> DefaultPictures(bool samples) {
  std::vector<std::string> pictures;
  for (const char* name : kSkimagePictures) {
    const fs::path path = fs::path(kSkimageData) / name;
    if (fs::exists(path)) pictures.push_back(path.string());
  }
  std::vector<std::string> wallpapers;
  // Iterating over a folder that does not exist would throw, so a machine without the wallpapers
  // is tested for first.
  if (fs::is_directory(kWallpaperPhotos))
    for (const fs::directory_entry& entry : fs::directory_iterator(kWallpaperPhotos))
      if (entry.path().extension() == ".jpg") wallpapers.push_back(entry.path().string());
  // A directory is listed in no particular order. Sorting keeps the rows the same from run to run,
  // and also the first picture, which the speed part uses, should none of the earlier ones be
  // installed.
  std::sort(wallpapers.begin(), wallpapers.end());
  pictures.insert(pictures.end(), wallpapers.begin(), wallpapers.end());
  // Two of the project's own: the landscape with its balloon and the test card.
  if (samples)
    for (const char* sample : {"scene640.png", "card640.png"}) {
      const fs::path path = fs::path(BENCH_SAMPLE_PNG_DIR) / sample;
      if (fs::exists(path)) pictures.push_back(path.string());
    }
  return pictures;
}

// Settles the pictures before it makes a folder or runs a program, then measures and prints mode
// by mode. The targets come after that because they draw on the results of all the modes.
int Main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  if (options.pictures.empty()) options.pictures = DefaultPictures(options.samples);
  if (options.pictures.empty())
    throw std::runtime_error(
        "no pictures: install python3-skimage and mate-backgrounds (scripts/install-deps.sh --bench) or give "
        "--pictures");
  // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
  // the X's.
  char folder[] = "/tmp/quality-bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::runtime_error("cannot make a working folder");
  const fs::path work = folder;
  std::vector<Contender> contenders = Contenders();
  if (!options.contenders.empty())
    std::erase_if(contenders, [&options](const Contender& contender) {
      // Whole labels are compared, so "pngquant" selects that column and "png" selects nothing. A
      // target needs both of its sides kept; the speed part does not use this list.
      return std::find(options.contenders.begin(), options.contenders.end(), contender.label) ==
             options.contenders.end();
    });
  std::cout << "## Picture quality\n\nPictures: ";
  for (size_t p = 0; p < options.pictures.size(); ++p)
    std::cout << (p ? ", " : "") << fs::path(options.pictures[p]).stem().string();
  std::cout << ".\nThe peers quantise the picture fitted in linear light (8-bit sRGB) to the mode's number of\n"
               "colours with their default dither, at 8 bits a channel; the viewer starts from the picture.\n";
  std::map<std::string, ModeResult> results;
  for (const std::string& mode : options.modes) {
    // A mode listed twice is measured and printed twice, and the later result is the one
    // PrintTargets sees.
    results[mode] = MeasureMode(mode, options.pictures, contenders, work);
    PrintMode(mode, options.pictures, results[mode]);
  }
  PrintTargets(results);
  if (options.speed) {
    PrintSpeed(options.modes, options.pictures.front(), options.rounds, work);
    // The text part has its own table and is run only when vga-text itself is among the modes.
    if (std::find(options.modes.begin(), options.modes.end(), "vga-text") != options.modes.end())
      PrintTextSpeed(options.pictures.front(), options.rounds, work);
  }
  fs::remove_all(work);
  return 0;
}

}  // namespace
}  // namespace retroview::bench

// Errors thrown below, such as an unknown option or mode, end here as one line on standard error
// and status 1. A target that is not met is no error: it shows as "no" in the table and the status
// stays 0.
int main(int argc, char** argv) {
  try {
    return retroview::bench::Main(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "quality_bench: " << error.what() << "\n";
    return 1;
  }
}
