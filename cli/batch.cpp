#include "cli/batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "cli/batch_memory.h"
#include "cli/picture_list.h"
#include "io/exit_status.h"
#include "io/host_line.h"
#include "io/output_file.h"
#include "io/output_folder.h"
#include "io/same_file.h"
#include "io/shown_text.h"
#include "show/draw_in_mode.h"
#include "show/export_animation.h"
#include "show/export_screen.h"
#include "show/load_picture.h"
#include "show/output_name.h"
#include "show/text_art_screen.h"

namespace retroview {
namespace {

// Where the files go: a folder that gets NAME.MODE.EXT for every picture and
// mode, or one file, or standard output.
struct OutputPlan {
  bool to_folder = false;
  bool to_stdout = false;
  std::filesystem::path target;
  ExportFormat format = ExportFormat::png;
  std::map<std::string, std::string> names;       // each picture's output name (OutputNames)
  std::map<std::string, std::string> subfolders;  // each picture's subfolder of the output folder ("" none)
};

// The picture's name in its output files.
const std::string& NameOfOutput(const OutputPlan& plan, const std::string& argument) { return plan.names.at(argument); }

// The format a file name's extension names (in any case): .png, .pcx or
// .gif; PNG for a name without one. Throws UsageError for an extension that
// names no format written here, so that no PNG is written under a name that
// says otherwise.
ExportFormat FormatOfName(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension.empty()) return ExportFormat::png;
  if (extension == ".png") return ExportFormat::png;
  if (extension == ".pcx") return ExportFormat::pcx;
  if (extension == ".gif") return ExportFormat::gif;
  if (extension == ".ans") return ExportFormat::ans;
  if (extension == ".bin") return ExportFormat::bin;
  if (extension == ".xb") return ExportFormat::xb;
  throw UsageError{"-o " + ShownText(name) + ": retroview writes .png, .pcx and .gif files, .ans, .bin and .xb of " +
                   "the text modes (and --format vram into a folder), not " + ShownText(extension)};
}

std::string_view FormatWord(ExportFormat format) {
  switch (format) {
    case ExportFormat::pcx:
      return "pcx";
    case ExportFormat::gif:
      return "gif";
    case ExportFormat::vram:
      return "vram";
    case ExportFormat::ans:
      return "ans";
    case ExportFormat::bin:
      return "bin";
    case ExportFormat::xb:
      return "xb";
    case ExportFormat::png:
      break;
  }
  return "png";
}

// The format of one file named `out`: --format's, which an extension that
// names another must not contradict, or the extension's.
ExportFormat FormatOfFile(const CommandLine& line, const std::string& out) {
  if (!line.format) return FormatOfName(out);
  const bool has_extension = !std::filesystem::path(out).extension().empty();
  if (has_extension && *line.format != ExportFormat::vram && FormatOfName(out) != *line.format)
    throw UsageError{"--format " + std::string(FormatWord(*line.format)) + " and the name " + ShownText(out) +
                     " disagree; give one of them"};
  return *line.format;
}

// The lit colour of the two-colour modes' files: the phosphor asked for
// with --monitor; black and white otherwise (the setting of the environment
// tints the window alone, as for the screenshot).
MonitorTint OutputTint(const CommandLine& line) {
  if (!line.monitor) return MonitorTint::white;
  for (const auto& word : kMonitorWords)
    if (word.word == *line.monitor) return word.kind;
  return MonitorTint::white;
}

// The picture through the monitor, where --crt or --crt-curved asks for it
// (RETROVIEW_CRT is the window's alone).
CrtOutput OutputCrt(const CommandLine& line) {
  CrtOutput crt;
  for (const auto& word : kCrtWords)
    if (line.crt && word.word == *line.crt) crt.kind = word.kind;
  crt.width = line.crt_width;
  crt.height = line.crt_height;
  return crt;
}

// Throws UsageError for a plan that cannot be carried out.
OutputPlan PlanOutput(const CommandLine& line, const std::vector<std::string>& subfolders, size_t num_modes) {
  OutputPlan plan;
  const std::string& out = *line.output;
  std::error_code ignored;
  plan.to_stdout = out == "-";
  plan.to_folder = !plan.to_stdout && (out.back() == '/' || std::filesystem::is_directory(out, ignored));
  plan.target = out;
  if (plan.to_folder || plan.to_stdout)
    plan.format = line.format.value_or(ExportFormat::png);
  else
    plan.format = FormatOfFile(line, out);
  if (!plan.to_folder && (line.pictures.size() != 1 || num_modes != 1))
    throw UsageError{"-o " + ShownText(out) +
                     " is one file, for one picture in one mode; for more give a folder (ending in /)"};
  if (!plan.to_folder && plan.format == ExportFormat::vram)
    throw UsageError{"--format vram writes several files: give -o a folder (ending in /)"};
  // A picture's bytes on a terminal are noise that can leave it in a strange
  // state; the user meant a file or a pipe.
  if (plan.to_stdout && isatty(STDOUT_FILENO))
    throw UsageError{
        "-o - would write the picture's bytes to the terminal; send standard output to a file or a "
        "pipe (retroview -o - PICTURE > screen.png), or give -o a file name"};
  if (line.scale != 0 && plan.format != ExportFormat::png) throw UsageError{"--scale enlarges PNG files only"};
  if (line.crt && plan.format != ExportFormat::png) throw UsageError{"--crt writes full-colour PNG files only"};
  if (plan.to_stdout && !line.palettes.empty())
    throw UsageError{"--palette writes a file beside the screen: give -o a folder or a file name"};
  if (plan.to_stdout && line.pages) throw UsageError{"--pages writes a file a screen: give -o a folder or a file name"};
  const std::vector<std::string> names = OutputNames(line.pictures, subfolders);
  for (size_t i = 0; i < names.size(); ++i) {
    plan.names.emplace(line.pictures[i], names[i]);
    plan.subfolders.emplace(line.pictures[i], i < subfolders.size() ? subfolders[i] : "");
  }
  return plan;
}

// Writes the progress line and the failures; one writer at a time.
struct Reporter {
  std::mutex lock;
  bool progress = isatty(STDERR_FILENO) != 0;
  size_t done = 0;
  size_t total = 0;
  bool any_failed = false;

  void Line(const std::string& text) {
    std::lock_guard guard(lock);
    if (progress)
      WriteHostLine(STDERR_FILENO, "\r\x1b[K" + text);
    else
      WriteHostLine(STDERR_FILENO, text);
  }
  void Failed(const std::string& name, const std::string& what) {
    Line(ProgramLine(ShownText(name) + ": " + what));
    std::lock_guard guard(lock);
    any_failed = true;
  }
  void Step(const std::string& current) {
    std::lock_guard guard(lock);
    ++done;
    if (!progress) return;
    const std::string text =
        "\r\x1b[K" + ProgramLine(std::to_string(done) + "/" + std::to_string(total) + " " + ShownText(current));
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
  }
  void End() {
    if (!progress) return;
    [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, "\r\x1b[K", 4);
  }
};

struct BatchWork {
  const CommandLine& line;
  const MachineSettings& settings;
  const Interrupts& interrupts;
  const std::vector<const ModeFacts*>& modes;
  const OutputPlan& plan;
  Reporter& report;
  MemoryBudget& memory;
  bool parallel = false;  // more than one worker: the pictures' memory is held to the budget
  int threads_each = 1;   // the threads each worker's road may draw with: the cores the workers leave
  std::atomic<size_t> next_picture{0};
  std::atomic<bool> stop{false};
  std::mutex end_lock;
  RunEnd signal_end;
};

// `page` is "" for a screen of its own, "-N" for screen N of tall text art
// written a screen a file.
std::filesystem::path PathOf(const OutputPlan& plan, const std::string& argument, const ModeFacts& mode,
                             const std::string& suffix, bool is_main, const std::string& page = "") {
  if (!plan.to_folder) {
    if (is_main && page.empty()) return plan.target;
    if (is_main)
      return plan.target.parent_path() / (plan.target.stem().string() + page + plan.target.extension().string());
    return plan.target.parent_path() / (plan.target.stem().string() + page + suffix);
  }
  return plan.target / plan.subfolders.at(argument) / ScreenFileName(NameOfOutput(plan, argument), mode, page + suffix);
}

// A file's identity as a key: two names with the same key are one file.
std::string KeyOf(const FileIdentity& identity) {
  if (identity.exists) return "inode " + std::to_string(identity.device) + ":" + std::to_string(identity.inode);
  return "path " + identity.resolved;
}

// The key of the file an output named `path` lands in: where a link at the
// name is replaced (`replaces_link`), the link's own place, not its target.
std::string OutputKeyOf(const std::filesystem::path& path, bool replaces_link) {
  std::error_code ignored;
  if (replaces_link && std::filesystem::is_symlink(std::filesystem::symlink_status(path, ignored)))
    return "link " + IdentityOf(path.parent_path().empty() ? "." : path.parent_path().string()).resolved + "/" +
           path.filename().string();
  return KeyOf(IdentityOf(path.string()));
}

// Refuses, before anything is drawn, a plan that would write a file over a
// picture it reads, or two of its files over each other (a palette file
// named as the screen's file): the file written first would be lost with
// nothing said. Throws UsageError.
void RefuseOutputsOverInputs(const OutputPlan& plan, const CommandLine& line,
                             const std::vector<const ModeFacts*>& modes) {
  if (plan.to_stdout) return;
  std::map<std::string, std::string> inputs;  // key: the picture as given
  for (const std::string& picture : line.pictures)
    if (picture != "-") inputs.emplace(KeyOf(IdentityOf(picture)), picture);
  std::set<std::string> outputs;
  const std::vector<std::string> suffixes = ExportSuffixes(plan.format, line.palettes);
  for (const std::string& picture : line.pictures)
    for (const ModeFacts* mode : modes)
      for (size_t i = 0; i < suffixes.size(); ++i) {
        const std::string path = PathOf(plan, picture, *mode, suffixes[i], i == 0).string();
        const std::string key = OutputKeyOf(path, plan.to_folder || i != 0);
        if (const auto input = inputs.find(key); input != inputs.end())
          throw UsageError{"the output " + ShownText(path) + " would be written over the picture " +
                           ShownText(input->second) + " (they are the same file); write to another name or folder"};
        if (!outputs.insert(key).second)
          throw UsageError{"two of this run's files would both be written as " + ShownText(path) +
                           "; give -o another name"};
      }
}

// Writes one file of the picture `argument` whole or not at all; false with
// the reason. With --no-overwrite a name that is taken, even by a link that
// leads nowhere or by a file made while this one was written, is kept and
// counts as written. Only the file the user named (-o screen.png) is written
// through a link at its name; at a name made here the link is replaced, and
// a subfolder mirrored from the input is entered only where it is no link.
// Throws the RunEnd of a termination signal that came while a write waited.
bool WriteWhole(const BatchWork& work, const std::string& argument, const std::filesystem::path& path, bool is_main,
                const std::vector<uint8_t>& bytes, std::string& why_not) {
  OutputFile file;
  OutputRules rules;
  rules.force = work.line.force;
  rules.no_overwrite = work.line.no_overwrite;
  rules.interrupt_fd = work.interrupts.signal_fd;
  rules.replace_link = work.plan.to_folder || !is_main;
  std::string open_path = path.string();
  OpenFolder subfolder;
  if (work.plan.to_folder && !work.plan.subfolders.at(argument).empty()) {
    if (!OpenOutputSubfolder(work.plan.target.string(), work.plan.subfolders.at(argument), subfolder, why_not))
      return false;
    open_path = PathInOpenFolder(subfolder, path.filename().string());
  }
  if (work.plan.to_stdout)
    AdoptOutputStream(STDOUT_FILENO, work.interrupts.signal_fd, file);
  else if (!OpenOutputFile(open_path, rules, file)) {
    why_not = DescribeFailure(file.failure);
    return file.failure.exists;
  }
  if (!WriteOutputFile(file, bytes.data(), bytes.size()) || !CommitOutputFile(file)) {
    if (file.failure.interrupted) EndByPendingTermination(work.interrupts);
    if (work.plan.to_stdout) EndIfReaderWentAway(file.failure);
    why_not = DescribeFailure(file.failure);
    return file.failure.exists;
  }
  return true;
}

// Writes the files of one screen (or animation) of the picture, the
// screen's first; the first that cannot be written is said and ends them.
void WriteFiles(const BatchWork& work, const std::string& argument, const ModeFacts& mode,
                const std::vector<ExportFile>& files, const std::string& page = "") {
  for (size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path path = PathOf(work.plan, argument, mode, files[i].suffix, i == 0, page);
    std::string why_not;
    if (!WriteWhole(work, argument, path, i == 0, files[i].bytes, why_not)) {
      work.report.Failed(work.plan.to_stdout ? "standard output" : path.string(), why_not);
      return;
    }
  }
}

// Every file of one screen, the picture's first; `page` as for PathOf.
void WriteScreenFiles(BatchWork& work, const std::string& argument, const ModeFacts& mode, const VideoAdapter& screen,
                      const std::string& what, const std::string& page = "") {
  const Result<std::vector<ExportFile>> exported =
      ExportScreen(screen, work.plan.format, work.line.scale, work.line.palettes,
                   NameOfOutput(work.plan, argument) + "." + std::string(mode.name) + page, OutputTint(work.line),
                   OutputCrt(work.line));
  if (!exported) {
    work.report.Failed(what, exported.why());
    return;
  }
  WriteFiles(work, argument, mode, *exported, page);
}

// Text art in a text mode, its cells a screen at a time as the mode shows
// them: stacked into one tall screen, the last cut where the art ends
// (never shorter than one screen), or with --pages (and as video memory,
// which holds one screen) one screen a file.
void WriteArtPages(BatchWork& work, const std::string& argument, const TextArt& art, const ModeFacts& mode,
                   const std::string& what) {
  const TextGeometry& text = *FindTextGeometry(static_cast<VideoMode>(mode.bios_mode));
  const int pages = std::max(1, (art.screen.rows + text.rows - 1) / text.rows);
  const bool apart = work.line.pages || work.plan.format == ExportFormat::vram;
  std::optional<VideoAdapter> tall;
  for (int page = 0; page < pages; ++page) {
    Result<VideoAdapter> drawn =
        TextArtInMode(work.settings, art, page * text.rows, mode, work.line.look.bright_background);
    if (!drawn) {
      work.report.Failed(what, drawn.why());
      return;
    }
    if (apart) {
      std::string tag = std::to_string(page + 1);
      tag.insert(tag.begin(), '-');
      WriteScreenFiles(work, argument, mode, *drawn, what, tag);
      continue;
    }
    if (pages > 1 && page == pages - 1) {
      const int rows = art.screen.rows - page * text.rows;
      drawn->height_px = rows * text.cell_height;
      drawn->memory.resize(static_cast<size_t>(drawn->height_px) * static_cast<size_t>(drawn->width_px));
      drawn->text_memory.resize(2 * static_cast<size_t>(rows) * static_cast<size_t>(text.columns));
    }
    if (!tall) {
      tall = std::move(*drawn);
      continue;
    }
    tall->memory.insert(tall->memory.end(), drawn->memory.begin(), drawn->memory.end());
    tall->text_memory.insert(tall->text_memory.end(), drawn->text_memory.begin(), drawn->text_memory.end());
    tall->height_px += drawn->height_px;
  }
  if (tall) WriteScreenFiles(work, argument, mode, *tall, what);
}

// An animation in the mode as an animated GIF, and the palette files of its
// first frame beside it.
void WriteAnimation(BatchWork& work, const std::string& argument, LoadedPicture& picture, const ModeFacts& mode) {
  const std::string what = picture.name + " (" + std::string(mode.name) + ")";
  const AnimationDrawing drawing{work.settings,     work.interrupts,      mode, work.line.look, work.line.background,
                                 work.threads_each, OutputTint(work.line)};
  Result<AnimationFile> animation = AnimationGif(picture, drawing);
  if (!animation) {
    work.report.Failed(what, animation.why());
    return;
  }
  std::vector<ExportFile> files{{MainSuffix(ExportFormat::gif), std::move(animation->gif)}};
  for (ExportFile& palette :
       PaletteFiles(animation->first_screen, work.line.palettes,
                    NameOfOutput(work.plan, argument) + "." + std::string(mode.name), OutputTint(work.line)))
    files.push_back(std::move(palette));
  WriteFiles(work, argument, mode, files);
}

// Whether every output of the picture in the mode is there already, so that
// --no-overwrite need not draw it again.
bool AllOutputsThere(const BatchWork& work, const std::string& argument, const ModeFacts& mode) {
  std::error_code ignored;
  return work.line.no_overwrite && !work.plan.to_stdout &&
         std::filesystem::exists(std::filesystem::symlink_status(
             PathOf(work.plan, argument, mode, MainSuffix(work.plan.format), true), ignored)) &&
         work.plan.format != ExportFormat::vram && work.line.palettes.empty();
}

// Every screen the modes need, from one reading of the picture; short of
// memory for all at once, they are made one by one as each is drawn. Why
// the picture cannot be read, where it cannot.
std::optional<std::string> PrepareModeScreens(const BatchWork& work, LoadedPicture& picture) {
  std::vector<const ScreenFacts*> screens;
  for (const ModeFacts* mode : work.modes)
    if (std::find(screens.begin(), screens.end(), &FactsOf(mode->screen)) == screens.end())
      screens.push_back(&FactsOf(mode->screen));
  const Result<Done> prepared = PrepareScreens(picture, screens);
  if (prepared) return std::nullopt;
  picture.fitted.clear();
  if (prepared.why().starts_with("not enough memory")) return std::nullopt;
  return prepared.why();
}

// The picture in one mode, drawn and written, its failures reported; why the
// picture cannot be read in any mode, where that is what failed.
std::optional<std::string> WriteMode(BatchWork& work, const std::string& argument, LoadedPicture& picture,
                                     const ModeFacts& mode) {
  const std::string what = picture.name + " (" + std::string(mode.name) + ")";
  const Result<PictureSource> source = SourceForScreen(picture, FactsOf(mode.screen));
  if (!source) return source.why();
  const Result<VideoAdapter> drawn = DrawInMode(work.settings, work.interrupts, *source, mode, work.line.look,
                                                work.line.background, work.threads_each);
  // An RGB file the road cannot read, the road cannot read in any mode.
  if (!drawn && picture.is_rgb_file) return drawn.why();
  if (!drawn) {
    work.report.Failed(what, drawn.why());
    return std::nullopt;
  }
  WriteScreenFiles(work, argument, mode, *drawn, what);
  return std::nullopt;
}

// One picture in every mode. Throws the RunEnd of a termination signal.
void WritePicture(BatchWork& work, const std::string& argument) {
  LoadedPicture picture;
  picture.argument = argument;
  picture.signal_fd = work.interrupts.signal_fd;
  picture.treatment = work.line.treatment;
  picture.treatment.full_decoding = work.line.full_decoding;
  // A picture that cannot be read cannot be read for any mode: it is named
  // once, with the reason, and its modes are counted as done.
  const auto unreadable = [&](const std::string& why, size_t modes_left) {
    work.report.Failed(picture.name, why);
    for (size_t i = 0; i < modes_left; ++i) work.report.Step(picture.name);
  };
  if (const Result<Done> loaded = LoadPicture(picture); !loaded) return unreadable(loaded.why(), work.modes.size());
  // An animation written as a GIF keeps its frames; in any other file its
  // first frame stands for it.
  if (work.plan.format == ExportFormat::gif) CountFrames(picture);
  const bool animated = picture.frames > 1;
  if (const std::optional<std::string> why = animated ? std::nullopt : PrepareModeScreens(work, picture))
    return unreadable(*why, work.modes.size());
  for (size_t mode_number = 0; mode_number < work.modes.size(); ++mode_number) {
    const ModeFacts& mode = *work.modes[mode_number];
    if (work.stop) return;
    const std::string what = picture.name + " (" + std::string(mode.name) + ")";
    if (AllOutputsThere(work, argument, mode)) {
      work.report.Step(what);
      continue;
    }
    if (animated) {
      WriteAnimation(work, argument, picture, mode);
    } else if (picture.text_art && mode.road == Road::text) {
      WriteArtPages(work, argument, *picture.text_art, mode, what);
    } else if (const std::optional<std::string> why = WriteMode(work, argument, picture, mode)) {
      return unreadable(*why, work.modes.size() - mode_number);
    }
    work.report.Step(what);
  }
}

void Worker(BatchWork& work) {
  for (;;) {
    if (work.stop) return;
    const size_t index = work.next_picture++;
    if (index >= work.line.pictures.size()) return;
    try {
      const std::string& argument = work.line.pictures[index];
      // Alone, a picture never waits for memory: its file is not looked into.
      const MemoryHold hold(work.memory,
                            work.parallel ? DecodingBytes(argument, work.plan.format == ExportFormat::gif) : 0);
      WritePicture(work, argument);
    } catch (const RunEnd& end) {
      std::lock_guard guard(work.end_lock);
      if (work.signal_end.signal_number == 0) work.signal_end = end;
      work.stop = true;
      return;
    }
  }
}

// The workers beside the calling thread, as many of `jobs` - 1 as the
// system lets be made (a limit on processes or on address space may refuse
// some): the batch goes on with those, the calling thread at least, and
// says so in one line.
std::vector<std::thread> StartWorkers(BatchWork& work, size_t jobs) {
  std::vector<std::thread> threads;
  for (size_t i = 1; i < jobs; ++i) {
    try {
      threads.emplace_back(Worker, std::ref(work));
    } catch (const std::system_error& error) {
      work.report.Line(ProgramLine("only " + std::to_string(threads.size() + 1) + " of " + std::to_string(jobs) +
                                   " pictures can be drawn at once (" + error.code().message() +
                                   "); the batch goes on so"));
      break;
    }
  }
  return threads;
}

}  // namespace

RunEnd RunBatch(const CommandLine& line, const std::vector<std::string>& subfolders, const MachineSettings& settings,
                const Interrupts& interrupts, const std::vector<const ModeFacts*>& modes) {
  OutputPlan plan;
  try {
    plan = PlanOutput(line, subfolders, modes.size());
    RefuseOutputsOverInputs(plan, line, modes);
  } catch (const UsageError& error) {
    SayHostLine(error.message + " (try 'retroview --help')");
    return {kExitUsage, 0};
  }
  if (plan.to_folder) {
    std::error_code error;
    std::filesystem::create_directories(plan.target, error);
    if (error) {
      SayHostLine("cannot make the folder " + ShownText(plan.target.string()) + ": " + error.message());
      return {kExitFailed, 0};
    }
  }
  Reporter report;
  report.total = line.pictures.size() * modes.size();
  MemoryBudget memory;
  memory.limit = BatchMemoryBudget();
  BatchWork work{line, settings, interrupts, modes, plan, report, memory, {}, {}, {}, {}, {}, {}};
  const size_t cores = static_cast<size_t>(EveryCore());
  const size_t jobs = std::min(line.pictures.size(), line.jobs > 0 ? static_cast<size_t>(line.jobs) : cores);
  work.parallel = jobs > 1;
  work.threads_each = static_cast<int>(std::max<size_t>(1, cores / std::max<size_t>(jobs, 1)));
  std::vector<std::thread> threads = StartWorkers(work, jobs);
  Worker(work);
  for (std::thread& thread : threads) thread.join();
  report.End();
  if (work.signal_end.signal_number != 0) return work.signal_end;
  return {report.any_failed ? kExitFailed : 0, 0};
}

}  // namespace retroview
