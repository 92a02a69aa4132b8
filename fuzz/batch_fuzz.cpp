// The command line's batch inside the fuzzing process: a picture file, and a
// choice of mode, format, palette file and scale, written with -o into a
// folder of its own. Every file the run leaves must read back (a PNG by
// libpng, a PCX, a video memory file and a palette file by the rules of
// their formats), and only files the plan names may be there; a run that
// fails says why on standard error, and where no mode could be drawn it
// leaves nothing at all.
//
// The input is read as
//   byte 0     the mode: the value modulo 8, the seven modes and then "all"
//              (for text art, the five text modes, vga-text twice, "all");
//              for text art, bits 3-5 modulo 6 its extension (ans, bin, xb,
//              adf, idf, tnd)
//   byte 1     bits 0-1 the format (png, pcx, vram; 3 is png; for text
//              art png, ans, vram, xb), bits 2-4 the palette file (none,
//              gpl, hex, pal, act; the value modulo 5), bits 5-6 --scale (0
//              none, else 1 to 3; with "all" at most 1: sixteen screens
//              three times as large, each read back whole, take longer than
//              an input may), bit 7 the picture named as text art (most of
//              which is told by its extension alone)
//   the rest   the picture file, its sides mapped as for the rgbconv harness
// The machine has no window; every adapter mode is in reach (VGA).
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "format/modes.h"
#include "io/interrupts.h"
#include "picture_sides.h"

namespace retroview {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "batch: %s\n", what.c_str());
  std::abort();
}

std::string ReadAll(const std::filesystem::path& path) {
  std::string bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
    std::fclose(file);
  }
  return bytes;
}

uint16_t Le16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

bool PngReadsBack(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return read && image.width > 0 && image.height > 0;
}

// The 128-byte header, run-length coded rows of every plane filling exactly
// the lines it states, and, for 8 bits a pixel, 0x0C and 768 palette bytes.
bool PcxReadsBack(const std::string& bytes) {
  if (bytes.size() < 128 || bytes[0] != 0x0a || bytes[2] != 1) return false;
  const int bits = static_cast<uint8_t>(bytes[3]);
  const int width = Le16(bytes, 8) - Le16(bytes, 4) + 1, height = Le16(bytes, 10) - Le16(bytes, 6) + 1;
  const int planes = static_cast<uint8_t>(bytes[65]);
  const size_t line = Le16(bytes, 66);
  if (width <= 0 || height <= 0 || planes < 1 || line * 8 < static_cast<size_t>(width * bits)) return false;
  size_t at = 128, left = line * static_cast<size_t>(planes) * static_cast<size_t>(height);
  while (left > 0) {
    if (at >= bytes.size()) return false;
    const auto byte = static_cast<uint8_t>(bytes[at++]);
    size_t count = 1;
    if ((byte & 0xc0) == 0xc0) {
      count = byte & 0x3f;
      if (at++ >= bytes.size() || count == 0 || count > left) return false;
    }
    left -= count;
  }
  if (bits == 8) return bytes.size() == at + 769 && bytes[at] == 0x0c;
  return bytes.size() == at;
}

// The text forms: ANSI ending in its SAUCE record, XBin with its signature.
bool TextFormReadsBack(const std::string& suffix, const std::string& bytes) {
  if (suffix == ".ans") return bytes.size() >= 128 && bytes.compare(bytes.size() - 128, 7, "SAUCE00") == 0;
  if (suffix == ".xb") return bytes.starts_with("XBIN\x1a");
  return false;
}

// BSAVE: 0xFD, segment, offset, then the length of the bytes that follow.
bool BsaveReadsBack(const std::string& bytes) {
  return bytes.size() >= 7 && static_cast<uint8_t>(bytes[0]) == 0xfd && Le16(bytes, 5) == bytes.size() - 7;
}

bool SixBitValues(const std::string& bytes, size_t size) {
  if (bytes.size() != size) return false;
  for (const char byte : bytes)
    if (static_cast<uint8_t>(byte) > 63) return false;
  return true;
}

bool ReadsBack(const std::string& suffix, const std::string& bytes) {
  if (suffix == ".png") return PngReadsBack(bytes);
  if (suffix == ".pcx") return PcxReadsBack(bytes);
  if (suffix.ends_with(".bsv")) return BsaveReadsBack(bytes);
  if (suffix == ".palette") return SixBitValues(bytes, 16);
  if (suffix == ".dac") return SixBitValues(bytes, 768);
  // The CGA's mode control and colour select values, as a program writes them to 3D8h and 3D9h.
  if (suffix == ".ports") return bytes.size() == 2;
  if (suffix == ".gpl") return bytes.starts_with("GIMP Palette\n") && bytes.ends_with("\n");
  if (suffix == ".pal") return bytes.starts_with("JASC-PAL\r\n0100\r\n");
  if (suffix == ".act") return bytes.size() == 772;
  if (suffix == ".hex") return !bytes.empty() && bytes.size() % 7 == 0;
  return TextFormReadsBack(suffix, bytes);
}

struct Scratch {
  std::filesystem::path folder, picture, out, messages;
};

constexpr const char* kTextArtExtensions[] = {"ans", "bin", "xb", "adf", "idf", "tnd"};
constexpr const char* kTextModes[] = {"vga-text",   "vga-text50", "ega-text", "cga-text",
                                      "cga-text40", "vga-text",   "vga-text", "all"};

const Scratch& TheScratch() {
  static const Scratch scratch = [] {
    char name[] = "/tmp/batch-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) Fail("cannot make a scratch folder");
    Scratch made{name, std::string(name) + "/pic.img", std::string(name) + "/out", std::string(name) + "/err"};
    setenv("RETROVIEW_DISPLAY", "none", 1);
    setenv("RETROVIEW_ADAPTER", "vga", 1);
    unsetenv("RETROVIEW_MONITOR");
    unsetenv("RETROVIEW_SCREENSHOT");
    unsetenv("RETROVIEW_SCALING");
    std::atexit([] { std::filesystem::remove_all(TheScratch().folder); });
    return made;
  }();
  return scratch;
}

}  // namespace
}  // namespace retroview

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace retroview;
  if (size < 3) return 0;
  const Scratch& scratch = TheScratch();
  std::vector<uint8_t> file(data + 2, data + size);
  fuzzing::MapHeader(file);
  const bool text_art = (data[1] & 0x80) != 0;
  const std::filesystem::path picture_path =
      text_art ? scratch.folder / (std::string("pic.") + kTextArtExtensions[(data[0] >> 3 & 7) % 6]) : scratch.picture;
  {
    FILE* picture = std::fopen(picture_path.c_str(), "wb");
    if (picture == nullptr || std::fwrite(file.data(), 1, file.size(), picture) != file.size()) Fail("cannot write");
    std::fclose(picture);
  }
  std::filesystem::remove_all(scratch.out);

  const bool all_modes = data[0] % 8 == 7;
  const std::string mode = text_art    ? kTextModes[data[0] % 8]
                           : all_modes ? "all"
                                       : std::string(kModes[data[0] % 8].name);
  static const char* const kFormats[] = {"png", "pcx", "vram", "png"};
  static const char* const kTextFormats[] = {"png", "ans", "vram", "xb"};
  static const char* const kPalettes[] = {"none", "gpl", "hex", "pal", "act"};
  // The text forms are the text modes' alone.
  const std::string format = text_art && !all_modes ? kTextFormats[data[1] & 3] : kFormats[data[1] & 3];
  const std::string palette = kPalettes[(data[1] >> 2 & 7) % 5];
  const int scale = all_modes ? std::min(data[1] >> 5 & 3, 1) : data[1] >> 5 & 3;
  std::vector<std::string> args = {"-o", scratch.out.string() + "/", "-m", mode, "--format", format, "-j", "1"};
  if (palette != "none") args.insert(args.end(), {"--palette", palette});
  if (scale != 0) args.insert(args.end(), {"--scale", std::to_string(scale)});
  args.push_back(picture_path.string());

  // Standard error into a file for the run, to see that a failure is said.
  std::fflush(stderr);
  const int saved_err = dup(STDERR_FILENO);
  const int err_file = open(scratch.messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (saved_err < 0 || err_file < 0) Fail("cannot catch standard error");
  dup2(err_file, STDERR_FILENO);
  close(err_file);
  const RunEnd end = RunCommandLine(args, Interrupts{});
  dup2(saved_err, STDERR_FILENO);
  close(saved_err);
  const std::string said = ReadAll(scratch.messages);

  if (end.signal_number != 0) Fail("the run ended by a signal no one sent");
  if (end.exit_status != 0 && !said.starts_with("retroview: ")) Fail("a failed run that says nothing");
  if (end.exit_status == 0 && !said.empty()) Fail("a run that succeeds and complains: " + said);
  std::set<std::string> modes_written;
  std::error_code ignored;
  if (std::filesystem::is_directory(scratch.out, ignored))
    for (const auto& entry : std::filesystem::directory_iterator(scratch.out)) {
      const std::string name = entry.path().filename().string();
      // pic.MODE.SUFFIX, SUFFIX of one or two parts (.png, .plane0.bsv).
      if (!name.starts_with("pic.")) Fail("a file the plan does not name: " + name);
      const size_t mode_end = name.find('.', 4);
      if (mode_end == std::string::npos) Fail("a file the plan does not name: " + name);
      std::string written_mode = name.substr(4, mode_end - 4);
      // Tall text art as video memory: a set of files a screen, MODE-N.
      if (const size_t tag = written_mode.rfind('-');
          text_art && tag != std::string::npos && tag + 1 < written_mode.size() &&
          written_mode.find_first_not_of("0123456789", tag + 1) == std::string::npos &&
          FindMode(written_mode) == nullptr)
        written_mode.resize(tag);
      if (FindMode(written_mode) == nullptr || (!all_modes && written_mode != mode))
        Fail("a file of a mode not asked for: " + name);
      if (!ReadsBack(name.substr(mode_end), ReadAll(entry.path()))) Fail("a file that does not read back: " + name);
      modes_written.insert(written_mode);
    }
  if (end.exit_status == 0 && modes_written.size() != (all_modes ? kModes.size() : 1))
    Fail("a run that succeeds without writing every mode");
  if (end.exit_status == 2 && !modes_written.empty()) Fail("a plan refused after files were written");
  return 0;
}
