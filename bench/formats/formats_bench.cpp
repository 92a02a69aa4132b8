// formats_bench: how fast pictures of the formats read besides PNG become
// screens or RGB files, beside the decoders' own command-line programs, in
// alternated rounds on the same files; prints Markdown tables of medians.
//
//   1. A 20-megapixel baseline JPEG to one screen (-o x.png -m 7), shrunk
//      while decoded and at full size, beside djpeg at the reduction the
//      viewer picks and at full size.
//   2. A folder of 100 photos of 12 megapixels, -o out/ -m all -j 1, shrunk
//      and at full size, with the peak memory beside one decoded picture.
//   3. WebP, GIF, BMP and TIFF of 12 megapixels to raw pixels in a file
//      (rgbconv to an RGB file) beside dwebp, giftopnm, bmptopnm and
//      tifftopnm to a PPM file.
//   4. An animated GIF of 100 frames (400x300, a ball rolling over the
//      photo) written as an animated GIF of a mode, beside its first 50
//      frames and its first frame alone, and beside ImageMagick making a
//      GIF of 256 colours of the same frames.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/screens.h"
#include "picture/decode.h"
#include "picture/fit.h"
#include "runner/environment.h"
#include "runner/number_format.h"
#include "runner/pictures.h"
#include "runner/statistics.h"
#include "runner/timed_run.h"

namespace retroview::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: formats_bench [--rounds N] [--batch-rounds N] [--pictures DIR]\n"
    "Times a 20-megapixel JPEG to one screen, 100 photos of 12 megapixels to\n"
    "every mode, and WebP, GIF, BMP and TIFF decoding, beside djpeg, dwebp and\n"
    "netpbm (medians of alternated rounds; default 7, the batch 3).\n";

struct Contender {
  std::string label;
  TimedJob job;
  std::vector<double> wall_ms;
  long peak_rss_kib = 0;
};

// The measured programs' standard error, kept beside the pictures.
std::string ErrorFile() { return std::string(BENCH_PICTURE_DIR) + "/formats-bench-stderr.txt"; }

void Alternate(std::vector<Contender>& contenders, int rounds) {
  for (int round = 0; round <= rounds; ++round)  // round 0 warms the caches
    for (Contender& contender : contenders) {
      const TimedResult result = RunTimed(contender.job, ErrorFile());
      if (!result.succeeded) throw std::runtime_error(contender.label + " failed: " + result.failure);
      if (round == 0) continue;
      contender.wall_ms.push_back(result.wall_ms);
      contender.peak_rss_kib = std::max(contender.peak_rss_kib, result.peak_rss_kib);
    }
}

void Table(const std::string& title, const std::vector<Contender>& contenders, const std::string& note) {
  std::cout << "\n### " << title
            << "\n\n| program | median ms | spread | x first | peak MiB |\n|---|---:|---:|---:|---:|\n";
  const double first = Median(contenders.front().wall_ms);
  for (const Contender& c : contenders) {
    const double median = Median(c.wall_ms);
    std::cout << "| " << c.label << " | " << Fixed(median, 1) << " | " << Fixed(100 * RelativeSpread(c.wall_ms), 0)
              << " % | " << Fixed(median / first, 2) << " | " << Fixed(double(c.peak_rss_kib) / 1024, 1) << " |\n";
  }
  if (!note.empty()) std::cout << "\n" << note << "\n";
}

TimedJob Job(std::vector<std::string> argv) {
  TimedJob job;
  job.stages = {std::move(argv)};
  job.environment = HeadlessEnvironment();
  return job;
}

std::string Made(const std::string& dir, int width, int height, const std::string& file, const std::string& command) {
  return MadeFromPhoto(dir, width, height, file, command, PICTURE_GENERATOR, RGBCONV_BINARY);
}

int Run(int argc, char** argv) {
  int rounds = 7, batch_rounds = 3;
  std::string dir = BENCH_PICTURE_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--rounds" || arg == "--batch-rounds" || arg == "--pictures") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--rounds") rounds = std::max(1, std::stoi(value));
      if (arg == "--batch-rounds") batch_rounds = std::max(1, std::stoi(value));
      if (arg == "--pictures") dir = value;
    } else {
      std::cout << kUsage;
      return arg == "--help" ? 0 : 2;
    }
  }
  const std::string viewer = RETROVIEW_BINARY, rgbconv = RGBCONV_BINARY;
  const std::string scratch = dir + "/formats-out";
  fs::create_directories(scratch);

  // 1. The 20-megapixel JPEG, 5472x3648, and the reduction the viewer picks
  // for the VGA's 320x200: the largest that leaves twice the fitted size.
  const std::string big = Made(dir, 5472, 3648, "photo20.jpg", "cjpeg -quality 90 -outfile FILE PPM");
  const PictureSize fitted = FitToScreen(5472, 3648, kScreens[4]);
  const int reduction = ReductionFor({5472, 3648}, {{2 * fitted.width_px, 2 * fitted.height_px}});
  const std::string scale = "1/" + std::to_string(reduction);
  std::vector<Contender> jpeg = {
      {"retroview -o x.png -m 7", Job({viewer, "-o", scratch + "/x.png", "-m", "7", big}), {}, 0},
      {"djpeg -scale " + scale, Job({"/usr/bin/djpeg", "-scale", scale, "-outfile", "/dev/null", big}), {}, 0},
      // The palette's share: the same with the dialogue's popularity rule.
      {"retroview --colors popular -o x.png -m 7",
       Job({viewer, "--colors", "popular", "-o", scratch + "/x.png", "-m", "7", big}),
       {},
       0},
      {"retroview --full-decoding -o x.png -m 7",
       Job({viewer, "--full-decoding", "-o", scratch + "/x.png", "-m", "7", big}),
       {},
       0},
      {"djpeg (full size)", Job({"/usr/bin/djpeg", "-outfile", "/dev/null", big}), {}, 0},
  };
  Alternate(jpeg, rounds);
  Table("A 20-megapixel JPEG (5472x3648) to one screen", jpeg,
        "Targets: at most 1.3x djpeg at the reduction picked (" + scale +
            "), at least 1.8x faster than full decoding (today's road).");

  // 2. 100 photos of 12 megapixels, copies of one under names of their own.
  const std::string one = Made(dir, 4000, 3000, "photo12.jpg", "cjpeg -quality 90 -outfile FILE PPM");
  const std::string folder = dir + "/photos100";
  fs::create_directories(folder);
  for (int i = 0; i < 100; ++i) {
    const std::string copy = folder + "/photo" + std::to_string(1000 + i).substr(1) + ".jpg";
    if (!fs::exists(copy)) fs::copy_file(one, copy);
  }
  std::vector<Contender> batch = {
      {"retroview -o out/ -m all -j 1 (100 photos)",
       Job({viewer, "-o", scratch + "/out/", "-m", "all", "-j", "1", folder}),
       {},
       0},
      {"the same with --full-decoding",
       Job({viewer, "--full-decoding", "-o", scratch + "/out/", "-m", "all", "-j", "1", folder}),
       {},
       0},
  };
  Alternate(batch, batch_rounds);
  Table("100 photos of 12 megapixels (4000x3000) in every mode, one at a time", batch,
        "Targets: at least 2x faster than before (15.6 s); peak memory below one decoded picture (" +
            Fixed(4000.0 * 3000 * 3 / (1024 * 1024), 1) + " MiB).");

  // 3. Decoding to raw pixels beside each format's own decoder.
  struct Format {
    const char* name;
    const char* file;
    const char* make;
    std::vector<std::string> peer;  // the picture and the output file follow (the shell's $0 and $1)
  };
  // Both sides write their raw pixels to a file of the scratch folder: a
  // stream (standard output) is written by rgbconv a pipe's atomic piece at
  // a time, which would measure the writing instead of the decoding.
  const std::string raw = scratch + "/raw";
  const std::vector<Format> formats = {
      {"WebP", "photo12.webp", "convert PPM -quality 90 FILE", {"/bin/sh", "-c", "dwebp -quiet -ppm -o \"$1\" \"$0\""}},
      {"GIF", "photo12.gif", "convert PPM FILE", {"/bin/sh", "-c", "giftopnm \"$0\" > \"$1\""}},
      {"BMP", "photo12.bmp", "convert PPM BMP3:FILE", {"/bin/sh", "-c", "bmptopnm \"$0\" > \"$1\""}},
      {"TIFF", "photo12.tif", "convert PPM -compress none FILE", {"/bin/sh", "-c", "tifftopnm \"$0\" > \"$1\""}},
  };
  const char* const peer_names[] = {"dwebp -ppm", "giftopnm", "bmptopnm", "tifftopnm"};
  for (size_t i = 0; i < formats.size(); ++i) {
    const Format& format = formats[i];
    const std::string path = Made(dir, 4000, 3000, format.file, format.make);
    std::vector<std::string> peer = format.peer;
    peer.push_back(path);
    peer.push_back(raw + ".ppm");
    std::vector<Contender> decode = {
        {std::string("rgbconv ") + format.file + " raw.rgb", Job({rgbconv, path, raw + ".rgb"}), {}, 0},
        {std::string(peer_names[i]) + " > raw.ppm", Job(peer), {}, 0},
    };
    Alternate(decode, rounds);
    Table(std::string(format.name) + " of 12 megapixels to raw pixels", decode, "Target: at most 1.3x the peer.");
  }

  // 4. An animation: each frame is decoded once as it is composed over those
  // before, so twice the frames should take about twice the time.
  const std::string rolling =
      "d=$(mktemp -d) && convert PPM -resize 400x300! \"$d/photo.png\" && for i in $(seq 100 199); do convert "
      "\"$d/photo.png\" -fill white -draw \"circle $((i * 3 - 260)),150 $((i * 3 - 250)),160\" \"$d/f$i.png\"; done "
      "&& convert -delay 4 \"$d\"/f*.png -loop 0 FILE; s=$?; rm -r \"$d\"; exit $s";
  const std::string frames100 = Made(dir, 4000, 3000, "rolling100.gif", rolling);
  const std::string frames50 = Made(dir, 4000, 3000, "rolling50.gif", "convert '" + frames100 + "[0-49]' FILE");
  std::vector<Contender> animation = {
      {"retroview -o x.gif -m 7 (100 frames)", Job({viewer, "-o", scratch + "/x.gif", "-m", "7", frames100}), {}, 0},
      {"retroview -o x.gif -m 7 (50 frames)", Job({viewer, "-o", scratch + "/x.gif", "-m", "7", frames50}), {}, 0},
      {"retroview -o x.gif -m 3 (100 frames)", Job({viewer, "-o", scratch + "/x.gif", "-m", "3", frames100}), {}, 0},
      {"retroview -o x.png -m 7 (the first frame)",
       Job({viewer, "-o", scratch + "/x.png", "-m", "7", frames100}),
       {},
       0},
      {"convert -coalesce -colors 256 (100 frames)",
       Job({"/usr/bin/convert", frames100, "-coalesce", "-colors", "256", scratch + "/im.gif"}),
       {},
       0},
  };
  Alternate(animation, rounds);
  Table("An animated GIF of 100 frames (400x300) to an animated GIF of the mode", animation,
        "Target: the 100 frames at most 2.3x the first 50 (the cost grows with the frames, not their square).");
  return 0;
}

}  // namespace
}  // namespace retroview::bench

int main(int argc, char** argv) {
  try {
    return retroview::bench::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "formats_bench: " << error.what() << "\n";
    return 1;
  }
}
