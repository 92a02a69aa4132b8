/*
 * Searches PATH for the peer programs and builds the jobs to be timed, without running any of
 * them. FindPeers fills a PeerSet, and ContendersFor turns that set, the floors and the viewer
 * into labelled contenders, leaving out a peer that was not found. ModeContendersFor needs no
 * peers and lists command-line modes of the viewer alone. The labels are more than display text,
 * since report.cpp looks one of them up and cuts the prefix off others.
 */
#include "runner/programs.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "format/modes.h"

namespace retroview::bench {
namespace {

bool IsCompiledBinary(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[4] = {};
  // The magic is written as two literals because E is a hexadecimal digit and would otherwise be
  // read as part of the \x7f escape. A file that cannot be opened or has fewer than four bytes
  // fails the read and counts as not compiled.
  return file.read(magic, 4) && std::memcmp(magic,
                                            "\x7f"
                                            "ELF",
                                            4) == 0;
}

// Leaves input and input_file empty; a caller whose program reads standard input sets one of them
// afterwards.
TimedJob Job(std::vector<std::vector<std::string>> stages, const std::vector<std::string>& environment) {
  TimedJob job;
  job.stages = std::move(stages);
  job.environment = environment;
  return job;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // The bound is inclusive so that an empty last entry is searched too: with "/usr/bin:" the
  // second pass starts at 9, the string's length, and looks in the current directory. Without a
  // further colon, end is the length and the next start lies past it, which ends the loop.
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0 && IsCompiledBinary(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

PeerSet FindPeers(const std::string& imagemagick_policy_dir) {
  PeerSet peers;
  peers.ppmtopgm = FindProgram("ppmtopgm");
  peers.pamditherbw = FindProgram("pamditherbw");
  // The two netpbm programs form one pipeline, so lacking either one reports the pair as missing.
  if (!peers.ppmtopgm || !peers.pamditherbw) peers.missing.push_back("netpbm (ppmtopgm, pamditherbw)");
  // ImageMagick 7 names its program magick; 6 (Debian's) convert.
  peers.imagemagick = FindProgram("magick");
  if (!peers.imagemagick) peers.imagemagick = FindProgram("convert");
  if (!peers.imagemagick) peers.missing.push_back("ImageMagick (convert)");
  peers.imagemagick_policy_dir = imagemagick_policy_dir;
  peers.pngquant = FindProgram("pngquant");
  if (!peers.pngquant) peers.missing.push_back("pngquant");
  return peers;
}

bool NeedsPng(const PeerSet& peers) { return peers.pngquant.has_value(); }

std::vector<Contender> ContendersFor(const PictureFiles& picture, const std::string& viewer,
                                     const std::vector<std::string>& floors, const PeerSet& peers,
                                     const std::vector<std::string>& environment) {
  static const char* const kFloorLabels[] = {"stdio reader", "read() 1 MiB", "mmap reader"};
  std::vector<Contender> contenders;
  // Floors are paired with labels by position, so the caller's order matters; a floor beyond the
  // last label is left out. PrintSinglePixelLine finds its reference by the text "stdio reader".
  for (size_t i = 0; i < floors.size() && i < std::size(kFloorLabels); ++i)
    contenders.push_back({kFloorLabels[i], Role::floor, Job({{floors[i], picture.rgb}}, environment), ""});

  if (peers.ppmtopgm && peers.pamditherbw)
    contenders.push_back({"netpbm", Role::peer,
                          Job({{*peers.ppmtopgm, picture.ppm}, {*peers.pamditherbw, "-dither8"}}, environment), ""});
  if (peers.imagemagick) {
    // Debian's security policy refuses pictures over 16,000 pixels on a
    // side; a policy of the benchmark's own raises only that limit, so the
    // tall picture can be measured too (memory limits stay as they are).
    std::vector<std::string> magick_environment = environment;
    // Added to a copy, so the other contenders keep the environment they were given.
    magick_environment.push_back("MAGICK_CONFIGURE_PATH=" + peers.imagemagick_policy_dir);
    contenders.push_back({"ImageMagick", Role::peer,
                          Job({{*peers.imagemagick, picture.ppm, "-colors", "256", "ppm:-"}}, magick_environment),
                          "with MAGICK_CONFIGURE_PATH=bench/peers/imagemagick, whose policy allows sides up to "
                          "64K pixels"});
  }
  if (peers.pngquant) {
    Contender pngquant{"pngquant", Role::peer, Job({{*peers.pngquant, "256", "-"}}, environment), ""};
    // pngquant is told to read standard input by "-", and a non-empty input_file makes RunTimed
    // open the PNG there instead of a pipe.
    pngquant.job.input_file = picture.png;
    contenders.push_back(std::move(pngquant));
  }

  for (char key = '1'; key <= '7'; ++key) {
    Contender run{std::string("key ") + key, Role::viewer, Job({{viewer}}, environment),
                  "with RETROVIEW_DISPLAY=none and no RETROVIEW_SCREENSHOT"};
    // For key 3 and the picture /p/a.rgb the viewer reads "/p/a.rgb", "3" and an empty line.
    // PrintCommands relies on the key following the first newline.
    run.job.input = picture.rgb + "\n" + key + "\n\n";
    contenders.push_back(std::move(run));
  }
  return contenders;
}

std::vector<Contender> ModeContendersFor(const PictureFiles& picture, const std::string& viewer,
                                         const std::vector<std::string>& environment) {
  std::vector<Contender> contenders;
  for (const ModeFacts& mode : kModes) {
    // A key of 0 marks a mode the menu does not offer; of those with a key only vga256 is kept, as
    // the reference.
    if (mode.key != 0 && mode.name != "vga256") continue;
    const std::string name(mode.name);
    // vga256 is what the others are held to, so it stands where a floor would.
    contenders.push_back({"-m " + name, mode.key != 0 ? Role::floor : Role::viewer,
                          Job({{viewer, "-m", name, "-o", "/dev/null", picture.rgb}}, environment),
                          "with RETROVIEW_DISPLAY=none"});
  }
  return contenders;
}

}  // namespace retroview::bench
