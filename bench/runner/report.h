#pragma once
// The benchmark's tables, in Markdown so that they can go into bench/README.md
// as they are printed.
#include <ostream>
#include <string>
#include <vector>

#include "runner/pictures.h"
#include "runner/programs.h"

namespace retroview::bench {

struct Measurement {
  Contender contender;
  std::vector<TimedResult> samples;  // the timed rounds
  std::string dropped;               // why it was not timed, when it was not
};

struct PictureReport {
  BenchPicture picture;
  long long file_bytes = 0;
  int rounds = 0;
  std::vector<Measurement> measurements;
};

// The load average of the last 1, 5 and 15 minutes: how busy the machine
// was, others' work included.
std::string LoadAverage();

// Date, processor, cores, kernel and the load average: the machine the
// numbers belong to and how busy it was.
std::string MachineLine();

// What each contender runs, as a shell command line, one Markdown list item
// each (the viewer's keys as one item).
void PrintCommands(std::ostream& out, const std::vector<Measurement>& measurements);

// One table a picture: every contender's median wall time and peak RSS, and
// for each key of the viewer its time divided by each floor's and peer's.
void PrintPictureTable(std::ostream& out, const PictureReport& report);

// The modes beyond the menu on one picture: each one's median wall time
// and peak RSS, and its time divided by that of the reference (the floor
// among them, vga256), which it should not exceed.
void PrintModeTable(std::ostream& out, const PictureReport& report);

// The dialogue on the single pixel, against the C program that reads that
// file: start-up is all either of them does.
void PrintSinglePixelLine(std::ostream& out, const PictureReport& report);

}  // namespace retroview::bench
