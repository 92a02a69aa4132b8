#pragma once
// The other programs the viewer is measured beside: the floors built with
// the benchmark (the least any program that reads the file must spend) and
// the peers a user might pick instead, each only where it is installed.
#include <optional>
#include <string>
#include <vector>

#include "runner/pictures.h"
#include "runner/timed_run.h"

namespace retroview::bench {

enum class Role { floor, peer, viewer };

struct Contender {
  std::string label;
  Role role = Role::floor;
  TimedJob job;
  std::string note;  // what the command line does not show
};

// The first program of that name on PATH that is a compiled binary. A script
// standing in under the same name would add its interpreter's start-up to
// every run, so it is passed over.
std::optional<std::string> FindProgram(const std::string& name);

// The peers found on this machine, and a line for each one that is not.
struct PeerSet {
  std::optional<std::string> ppmtopgm, pamditherbw, imagemagick, pngquant;
  std::string imagemagick_policy_dir;  // a policy of its own, see programs.cpp
  std::vector<std::string> missing;
};
PeerSet FindPeers(const std::string& imagemagick_policy_dir);
bool NeedsPng(const PeerSet& peers);

// What is measured on one picture: the three floors, the peers found, and
// the viewer's dialogue with each menu key. `environment` is the one every
// run gets (see environment.h).
std::vector<Contender> ContendersFor(const PictureFiles& picture, const std::string& viewer,
                                     const std::vector<std::string>& floors, const PeerSet& peers,
                                     const std::vector<std::string>& environment);

// The command line drawing the picture in vga256 and in each mode the
// dialogue's menu does not offer, its screen written as a PNG to /dev/null:
// what the modes beyond the menu cost beside the 256 colours of 320x200.
std::vector<Contender> ModeContendersFor(const PictureFiles& picture, const std::string& viewer,
                                         const std::vector<std::string>& environment);

}  // namespace retroview::bench
