// rgbconv: makes the RGB files that retroview shows from ordinary pictures,
// and turns RGB files back into PNG.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/picture_formats.h"
#include "format/picture_kinds.h"
#include "format/rgb_header.h"
#include "format/screens.h"
#include "io/filled_text.h"
#include "io/interrupts.h"
#include "io/option_parser.h"
#include "io/output_file.h"
#include "io/same_file.h"
#include "io/shown_text.h"
#include "io/standard_descriptors.h"
#include "picture/convert.h"
#include "picture/decode.h"
#include "picture/encode.h"
#include "picture/fit.h"
#include "picture/input_stream.h"

#ifndef RGBCONV_VERSION
// Stands in when the build sets no version. It has to be a string literal, since Run joins it to
// the literal in front of it at compile time.
#define RGBCONV_VERSION "unknown"
#endif

namespace rgbconv {
namespace {

using namespace retroview;

// Also the status when the help, the completion words or the version cannot be written to standard
// output.
constexpr int kExitFailure = 1;
// For a command line that ParseArguments rejects, which happens before Convert has opened a file.
constexpr int kExitUsage = 2;

// The screens' list as the help shows it: wrapped below the option's text.
std::string ScreenListForHelp() {
  // The width includes the indent, so 79 - 23 = 56 columns are left for the names and sizes.
  constexpr size_t kIndent = 23, kWidth = 79;
  const std::vector<std::string> items = ScreenNamesAndSizes();
  std::string text, line(kIndent, ' ');
  for (size_t i = 0; i < items.size(); ++i) {
    // The comma is made part of the item, so that it counts in the width and cannot slip to the
    // start of the next line.
    const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    // The 1 is the space before the item: a line of 60 characters still takes an item of 18 (60 +
    // 1 + 18 = 79), while one of 19 starts a new line. The first test keeps an item too long for
    // any line from leaving an empty line before it.
    if (line.size() > kIndent && line.size() + 1 + item.size() > kWidth) {
      text += line + "\n";
      line.assign(kIndent, ' ');
    }
    line += (line.size() > kIndent ? " " : "") + item;
  }
  // The last line is still waiting in `line` when the loop ends. The newline matters to
  // OptionsHelpWithScreens, which puts this text in place of a whole line, newline included.
  return text + line + "\n";
}

// Declared ahead because HelpText calls it, while its body needs kOptions, which can only follow
// the Apply functions it names.
std::string OptionsHelpWithScreens();

// The option part comes from kOptions, the table ParseArguments also reads, so an option added
// there is parsed and shown without a change here.
std::string HelpText() {
  return "Usage: rgbconv [OPTION]... INPUT OUTPUT\n"
         "Converts a picture into the RGB file that retroview shows, or an RGB file\n"
         "back into a PNG.\n"
         "\n" +
         FilledParagraph(
             "INPUT is " + FormatsInHelp() +
                 ", told apart by its first bytes (text art by its SAUCE record, else by its extension, and drawn as "
                 "the VGA's text screen). OUTPUT is written as PNG or RGB by its extension "
                 "(.png, .rgb) or by --format. \"-\" reads standard input or writes standard output "
                 "(RGB unless --format says otherwise, as for devices and pipes).",
             76) +
         "\n" + OptionsHelpWithScreens() +
         "\n"
         "Shrinking averages the pixels each new pixel covers; enlarging is bilinear.\n"
         "Transparent parts are laid over black, and a photo is turned upright as its\n"
         "Exif orientation says. Without --fit or --size the picture keeps its size.\n"
         "\n"
         "Examples:\n"
         "  rgbconv --fit vga photo.jpg photo.rgb\n"
         "  rgbconv --fit cga --format rgb - - < photo.png > photo.rgb\n"
         "  rgbconv photo.rgb check.png\n";
}

// Filled in two steps: the Apply functions set the members for options, then ParseArguments adds
// the two paths. The paths stay empty when help, version or completion was asked for, so Run has
// to deal with those three before it calls Convert.
struct Options {
  std::string input_path;
  std::string output_path;
  Conversion conversion;
  // Empty without --format; ChooseOutputFormat then goes by the output's name.
  std::optional<OutputFormat> format;
  bool force = false;
  bool show_help = false;
  bool show_version = false;
  // Optional rather than a plain string, so that an empty query still counts as a request.
  std::optional<std::string> completion;  // --completion QUERY, asked by the shell's completion
};

// For messages only. "-" may stand on either side, so the caller has to say which one it means.
std::string DisplayName(const std::string& path, bool is_output) {
  if (path == "-") return is_output ? "standard output" : "standard input";
  return path;
}

// Splits at the first x. nullopt means that the text does not have the form of a size, which
// ApplySize reports; a well-formed size out of range throws here with its own message. "640x480"
// gives 640 and 480, "640x" and "1x2x3" give nullopt, and "0x480" throws.
std::optional<PictureSize> ParseSize(std::string_view text) {
  const size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos) return std::nullopt;
  // Gives -1 for what is no number, which keeps it apart from a real 0.
  const auto parse_side = [](std::string_view digits) -> long long {
    // Nine digits reach 999,999,999 at most, so the sum below cannot overflow. More characters
    // than that are not read but stand for a billion, which the upper limit then refuses.
    if (digits.empty() || digits.size() > 9) return digits.empty() ? -1 : 1'000'000'000;
    long long value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const long long width = parse_side(text.substr(0, cross));
  const long long height = parse_side(text.substr(cross + 1));
  // Form comes before range: "0xabc" is reported as no size at all, not as a picture with too few
  // pixels.
  if (width < 0 || height < 0) return std::nullopt;
  if (width < 1 || height < 1)
    throw UsageError{"--size " + std::string(text) + ": a picture needs at least 1x1 pixels"};
  if (width > kMaxRgbSidePx || height > kMaxRgbSidePx) {
    throw UsageError{"--size " + std::string(text) + ": larger than an RGB file holds (at most " +
                     std::to_string(kMaxRgbSidePx) + " either way)"};
  }
  // The range checks above were made in long long, so these casts lose nothing.
  return PictureSize{int(width), int(height)};
}

// Reads *value without a test, as do the other functions here that use their value; this rests on
// their entries in kOptions being OptionValue::required.
void ApplyFit(Options& options, std::string_view, std::optional<std::string_view> value) {
  options.conversion.fit_screen = FindScreen(*value);
  if (!options.conversion.fit_screen)
    throw UsageError{"--fit: unknown display mode '" + ShownText(*value) + "'; the modes are " + ScreenList()};
}

// Adds a message only for nullopt; a UsageError thrown by ParseSize for a side out of range passes
// through with its own text.
void ApplySize(Options& options, std::string_view, std::optional<std::string_view> value) {
  options.conversion.exact_size = ParseSize(*value);
  if (!options.conversion.exact_size)
    throw UsageError{"--size: '" + ShownText(*value) + "' is not a size such as 640x480"};
}

// Serves both ApplyFormat, which looks words up in it, and FormatNames, which lists them for the
// help and the completion.
constexpr std::array<SettingWord<OutputFormat>, 2> kFormatWords = {
    {{"png", OutputFormat::kPng}, {"rgb", OutputFormat::kRgb}}};

// The word must match exactly, so "PNG" is refused here, although ChooseOutputFormat ignores case
// in a file's extension.
void ApplyFormat(Options& options, std::string_view, std::optional<std::string_view> value) {
  for (const SettingWord<OutputFormat>& word : kFormatWords)
    if (*value == word.word) {
      options.format = word.kind;
      return;
    }
  // The words are written out here, so a new entry in kFormatWords needs this text changed too.
  throw UsageError{"--format: unknown format '" + ShownText(*value) + "'; use png or rgb"};
}

// kOptions names this function rather than its result, which lets the table be constexpr although
// the list is a vector built at run time.
std::vector<std::string> ScreenNames() {
  std::vector<std::string> names;
  for (const ScreenFacts& screen : kScreens) names.emplace_back(screen.name);
  return names;
}

std::vector<std::string> FormatNames() { return WordsOf(kFormatWords); }
std::vector<std::string> FitLightNames() { return WordsOf(kFitLightWords); }
std::vector<std::string> PixelNames() { return WordsOf(kPixelWords); }

void ApplyPixels(Options& options, std::string_view, std::optional<std::string_view> value) {
  for (const SettingWord<PixelRule>& word : kPixelWords)
    if (*value == word.word) {
      options.conversion.treatment.pixels = word.kind;
      return;
    }
  // The words come from kPixelWords through PixelNames, so the message follows the table by
  // itself.
  throw UsageError{"--pixels: unknown value '" + ShownText(*value) + "'; use " + ListedWords(PixelNames())};
}

void ApplyFitLight(Options& options, std::string_view, std::optional<std::string_view> value) {
  for (const SettingWord<FitLight>& word : kFitLightWords)
    if (*value == word.word) {
      options.conversion.treatment.light = word.kind;
      return;
    }
  throw UsageError{"--fit-light: unknown light '" + ShownText(*value) + "'; use linear or srgb"};
}

// The member is a template argument, so each use is a plain function with the same parameters as
// the other Apply functions and can stand in kOptions.
template <auto Field>
void ApplyFlag(Options& options, std::string_view, std::optional<std::string_view>) {
  options.*Field = true;
}

// ApplyFlag cannot serve here: a pointer to a member of Options does not reach a member nested in
// `conversion`. The same holds for the two functions below.
void ApplyPad(Options& options, std::string_view, std::optional<std::string_view>) { options.conversion.pad = true; }
void ApplyCover(Options& options, std::string_view, std::optional<std::string_view>) {
  options.conversion.treatment.cover = true;
}

void ApplyFullDecoding(Options& options, std::string_view, std::optional<std::string_view>) {
  options.conversion.treatment.full_decoding = true;
}

// Keeps a copy, because the view may point into the argument strings of ParseArguments, which are
// gone by the time Run reads this.
void ApplyCompletion(Options& options, std::string_view, std::optional<std::string_view> value) {
  options.completion = std::string(*value);
}

// Where the help's list of screens goes, under --fit.
constexpr std::string_view kScreenListMark = "@screens@";

constexpr Option<Options> kOptions[] = {
    {0, "fit", OptionValue::required, "MODE",
     "scale to fill the screen of a display mode while\n"
     "keeping the picture's shape as that mode's 4:3 screen\n"
     "shows it:\n"
     "@screens@",
     ScreenNames, Completes::words, ApplyFit},
    {0, "pad", OptionValue::none, "",
     "with --fit: centre the picture on black at the\n"
     "screen's full size (an odd pixel of margin goes right\n"
     "or below)",
     nullptr, Completes::nothing, ApplyPad},
    {0, "cover", OptionValue::none, "",
     "with --fit: scale the picture to cover the whole\n"
     "screen, keeping its shape, and crop it about its centre\n"
     "to the screen's size (an odd pixel cut goes right or\n"
     "below), as retroview --cover shows it",
     nullptr, Completes::nothing, ApplyCover},
    {0, "pixels", OptionValue::required, "P",
     "with --fit, the shape of the picture's pixels: auto\n"
     "(default) takes a picture of a screen's size, one that\n"
     "is a screen enlarged in whole blocks of one colour, or\n"
     "one whose stored pixel aspect makes it 4:3, as that\n"
     "screen (filling the 4:3 screen, pixel for pixel at its\n"
     "own size); square takes every pixel as square; screen\n"
     "takes every picture as a 4:3 screen",
     PixelNames, Completes::words, ApplyPixels},
    {0, "size", OptionValue::required, "WxH", "scale to exactly W x H pixels (at most 32767x32767)", nullptr,
     Completes::nothing, ApplySize},
    {0, "fit-light", OptionValue::required, "L",
     "the light the scaling averages in: linear (default),\n"
     "as pixels mix on the eye, so that fine bright detail\n"
     "keeps its brightness; or srgb, the stored values\n"
     "averaged as they are, as before",
     FitLightNames, Completes::words, ApplyFitLight},
    {0, "full-decoding", OptionValue::none, "",
     "decode a JPEG or WebP at its full size before\n"
     "scaling down (by default at 1/2, 1/4 or 1/8 of it, the\n"
     "most that still leaves twice the size it is scaled to;\n"
     "a GIF or run-length BMP of over 16 megapixels at about\n"
     "that twice)",
     nullptr, Completes::nothing, ApplyFullDecoding},
    {0, "format", OptionValue::required, "F", "the format of OUTPUT: @words@", FormatNames, Completes::words,
     ApplyFormat},
    {0, "force", OptionValue::none, "", "replace OUTPUT even if it is read-only", nullptr, Completes::nothing,
     ApplyFlag<&Options::force>},
    {'h', "help", OptionValue::none, "", "show this help and exit", nullptr, Completes::nothing,
     ApplyFlag<&Options::show_help>},
    {0, "version", OptionValue::none, "", "show the version and exit", nullptr, Completes::nothing,
     ApplyFlag<&Options::show_version>},
    {0, "completion", OptionValue::required, "", "", nullptr, Completes::nothing, ApplyCompletion},
};

// Swaps the line that holds the mark for the wrapped list of screens. The whole line goes, with
// the indent before the mark and the newline after it, since ScreenListForHelp brings its own; so
// the mark needs a line to itself in the text of --fit.
std::string OptionsHelpWithScreens() {
  std::string text = OptionsHelp(std::span<const Option<Options>>(kOptions));
  if (const size_t mark = text.find(kScreenListMark); mark != std::string::npos) {
    // With no newline before the mark, rfind gives npos, and npos + 1 wraps to 0, the start of the
    // text.
    const size_t line_start = text.rfind('\n', mark) + 1;
    text.replace(line_start, text.find('\n', mark) + 1 - line_start, ScreenListForHelp());
  }
  return text;
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::vector<std::string> paths = ParseOptions(std::span<const Option<Options>>(kOptions), arguments, options);
  // Comes before the checks below, so that "rgbconv --help" works without file names.
  if (options.show_help || options.show_version || options.completion) return options;
  // The combinations are checked only after all options are read, so their order on the command
  // line does not matter: --pad may come before --fit.
  if (options.conversion.fit_screen && options.conversion.exact_size) {
    throw UsageError{"--fit and --size cannot be used together"};
  }
  if (options.conversion.pad && !options.conversion.fit_screen) throw UsageError{"--pad needs --fit"};
  if (options.conversion.treatment.cover && !options.conversion.fit_screen) throw UsageError{"--cover needs --fit"};
  if (paths.size() != 2) {
    throw UsageError{paths.size() < 2 ? "needs an INPUT and an OUTPUT file" : "too many file names"};
  }
  options.input_path = paths[0];
  options.output_path = paths[1];
  return options;
}

// Only the letters of `text` are lowered, so `suffix` must be given in lower case. It handles A to
// Z alone and does not depend on the locale. For "a.PNG" and ".png" the comparison starts at index
// 5 - 4 = 1.
bool EndsWithIgnoringCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// False for a path that does not exist, so a new name without a known extension ends in the error
// of ChooseOutputFormat. stat follows symbolic links, so a link to a pipe counts as a stream.
bool IsStream(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// The output's format: --format when given, otherwise the extension, and RGB
// for standard output and other streams (/dev/stdout, a named pipe).
OutputFormat ChooseOutputFormat(const Options& options) {
  if (options.format) return *options.format;
  if (options.output_path == "-") return OutputFormat::kRgb;
  if (EndsWithIgnoringCase(options.output_path, ".png")) return OutputFormat::kPng;
  if (EndsWithIgnoringCase(options.output_path, ".rgb")) return OutputFormat::kRgb;
  // Asked after the extensions, so a named pipe called out.png gets a PNG.
  if (IsStream(options.output_path)) return OutputFormat::kRgb;
  throw PictureError("cannot tell the output format from the name; end it in .png or .rgb, or use --format png|rgb");
}

// What Run prints after "rgbconv: ". Convert makes it from the other errors, since it knows which
// of the two files each one concerns.
struct Failure {
  std::string name;
  std::string message;
};

// Anything that stops the output: it is named in the message, not the input.
struct OutputError {
  // Holds no file name; Convert adds it. The type is not derived from PictureError, as the handler
  // for that one would blame the input.
  std::string message;
};

// The hint appears only when the failure is marked as read-only, the case --force is for.
std::string FailureText(const OutputFailure& failure) {
  return DescribeFailure(failure) + (failure.read_only ? "; --force replaces it" : "");
}

// Where the converted rows go: the output file, opened once the input's
// header has been read, in the chosen format. A signal is looked for before
// every row, so that a large picture is given up soon after one comes. A
// stream (standard output, a device, a FIFO) cannot take back what it was
// given, so its bytes are kept until the picture is whole: a picture that
// turns out damaged halfway gives it nothing, as it gives a file nothing.
class FileOutput : public PictureOutput {
 public:
  // Opens nothing yet; that is left to Start. The options are kept by reference and must outlive
  // this object.
  FileOutput(const Options& options, OutputFormat format, int signal_fd)
      : options_(options), format_(format), signal_fd_(signal_fd) {}

  // The destination is opened first, then the encoder is made, and only then does the encoder
  // start, as from that point it may send bytes to Write.
  void Start(PictureSize size) override {
    if (options_.output_path == "-") {
      if (isatty(STDOUT_FILENO)) {
        throw OutputError{"will not write a picture to a terminal; redirect standard output to a file"};
      }
      AdoptOutputStream(STDOUT_FILENO, signal_fd_, file_);
    } else {
      OutputRules rules;
      rules.force = options_.force;
      rules.interrupt_fd = signal_fd_;
      if (!OpenOutputFile(options_.output_path, rules, file_)) throw OutputError{FailureText(file_.failure)};
    }
    // The sink points back to this object, which therefore has to stay where it is once Start has
    // run.
    const ByteSink sink = [this](const void* data, size_t bytes) { Write(data, bytes); };
    if (format_ == OutputFormat::kPng) {
      encoder_ = std::make_unique<PngEncoder>(sink);
    } else {
      encoder_ = std::make_unique<RgbEncoder>(sink);
    }
    Encode([&] { encoder_->Start(size); });
  }

  void Row(const uint8_t* rgb) override {
    if (SignalWaiting(signal_fd_)) throw PictureInterrupted{};
    Encode([&] { encoder_->Row(rgb); });
  }

  // The order matters: the encoder may still send bytes as it finishes, so the held bytes go out
  // after it and the commit comes last. CommitOutputFile is called nowhere else, so a conversion
  // that throws earlier never reaches it.
  void Finish() override {
    Encode([&] { encoder_->Finish(); });
    if (file_.in_place) WriteNow(held_for_stream_.data(), held_for_stream_.size());
    if (!CommitOutputFile(file_)) throw OutputError{FailureText(file_.failure)};
  }

 private:
  // Receives all that the encoder puts out. For a stream the whole encoded picture is gathered in
  // memory until Finish; for a file each piece is written at once.
  void Write(const void* data, size_t bytes) {
    if (file_.in_place) {
      const auto* from = static_cast<const uint8_t*>(data);
      held_for_stream_.insert(held_for_stream_.end(), from, from + bytes);
    } else {
      WriteNow(data, bytes);
    }
  }

  // When a write fails while a signal is waiting, it counts as an interruption, so that the user
  // who stopped the program gets no message about a failed write.
  void WriteNow(const void* data, size_t bytes) {
    if (!WriteOutputFile(file_, data, bytes)) {
      if (SignalWaiting(signal_fd_)) throw PictureInterrupted{};
      throw OutputError{FailureText(file_.failure)};
    }
  }

  // The encoder's own complaints are about the output.
  template <typename Step>
  void Encode(const Step& step) {
    // Only PictureError is turned into OutputError, because Convert would otherwise report it
    // under the input's name. An OutputError thrown by Write is no PictureError and keeps its
    // text.
    try {
      step();
    } catch (const PictureError& error) {
      throw OutputError{error.what()};
    }
  }

  const Options& options_;
  OutputFormat format_;
  int signal_fd_;
  OutputFile file_;
  // Null until Start has run; Row and Finish use it without a test, so Start must come first.
  std::unique_ptr<PictureOutput> encoder_;
  std::vector<uint8_t> held_for_stream_;
};

// Settles the format and rules out the input as its own output before it opens anything. Its
// handlers give each error the name of the file it concerns; std::bad_alloc passes on to Run.
void Convert(const Options& options, int signal_fd) {
  const std::string output_name = DisplayName(options.output_path, true);
  const std::string input_name = DisplayName(options.input_path, false);
  OutputFormat format;
  try {
    // Has its own try block because a PictureError here is about the output's name, while in the
    // block below it is about the input.
    format = ChooseOutputFormat(options);
  } catch (const PictureError& error) {
    throw Failure{output_name, error.what()};
  }
  // Writing the input over itself would lose it once the first row is out.
  if (options.input_path != "-" && options.output_path != "-" &&
      SameFile(IdentityOf(options.input_path), IdentityOf(options.output_path)))
    throw Failure{output_name, "is the input " + input_name + " itself (the same file); write to another name"};
  // The input and the output live inside this block, so both are destroyed before a handler runs
  // and before Run prints the message.
  try {
    PictureStream input;
    OpenPictureStream(options.input_path, signal_fd, input);
    // A file named as a format it is not is said to be none, before the RGB
    // reader says what its bytes would be as an RGB file.
    if (const std::optional<PictureKind> named = PictureKindOfName(options.input_path);
        named && *named != PictureKind::rgb && !Peek(input, 1).empty() && SniffPicture(input) == PictureKind::rgb &&
        input.known_size && RgbMisfit(Peek(input, kPictureKindBytes), *input.known_size))
      throw PictureError(NotAPicture(options.input_path, "", "rgbconv"));
    // Made after the input has been opened and its kind checked, so a failure up to here has not
    // touched the output.
    FileOutput output(options, format, signal_fd);
    ConvertPicture(input, options.conversion, output);
  } catch (const PictureError& error) {
    throw Failure{input_name, error.what()};
  } catch (const OutputError& error) {
    throw Failure{output_name, error.message};
  }
}

// One line on standard error; names and values from outside are shown with
// their control characters escaped.
void Complain(const std::string& line) { std::fprintf(stderr, "%s\n", ShownText(line).c_str()); }

int Run(int argc, char** argv) {
  // Has to come before any file is opened: a new file takes the lowest free descriptor, so with
  // standard error closed it could become number 2 and receive the messages.
  OpenMissingStandardDescriptors(ClosedOutputs::failed);
  Options options;
  try {
    options = ParseArguments(argc, argv);
  } catch (const UsageError& error) {
    Complain("rgbconv: " + error.message + " (try 'rgbconv --help')");
    return kExitUsage;
  }
  if (options.show_help) {
    std::fputs(HelpText().c_str(), stdout);
    // The text may sit in the buffer until this flush, so a full disk or similar failure shows up
    // here.
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  if (options.completion) {
    std::fputs(CompletionWords(std::span<const Option<Options>>(kOptions), *options.completion).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  if (options.show_version) {
    std::puts("rgbconv (retroview) " RGBCONV_VERSION);
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
  }
  // A closed pipe on standard output is reported like any failed write.
  std::signal(SIGPIPE, SIG_IGN);
  // Taken at safe points, so that the temporary file is removed before the
  // process dies of the signal.
  const Interrupts interrupts = WatchEndingSignals();
  // Called before Convert, the only place where an output file is opened.
  GuardTemporariesAgainstSignals();
  // Stays 0 after PictureInterrupted too; the pending signal, taken below, then decides how the
  // process ends.
  int status = 0;
  try {
    Convert(options, interrupts.signal_fd);
  } catch (const Failure& failure) {
    Complain("rgbconv: " + failure.name + ": " + failure.message);
    status = kExitFailure;
  } catch (const std::bad_alloc&) {
    // The picture's buffers were released on the way out of Convert, which leaves memory for
    // building this message.
    Complain("rgbconv: " + DisplayName(options.input_path, false) + ": not enough memory");
    status = kExitFailure;
  } catch (const PictureInterrupted&) {
  }
  // Also a signal that came after the last safe point ends the process as
  // the signal would have.
  if (const int signal_number = TakePendingTermination(interrupts); signal_number != 0) DieOfSignal(signal_number);
  return status;
}

}  // namespace
}  // namespace rgbconv

int main(int argc, char** argv) { return rgbconv::Run(argc, argv); }
