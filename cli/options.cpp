/*
 * Turns the program's arguments into a CommandLine and builds the help text, both from the one
 * table kOptions. ParseCommandLine passes that table to ParseOptions, and the Apply functions
 * named in its rows check an option's value and write it into the CommandLine. They judge one
 * option by itself; CheckCombinations runs after them, once the whole line is known, and refuses
 * options that contradict each other. Bad input leaves as a UsageError whose text names the
 * problem. HelpText joins fixed text with the options' help, into which the list of modes is put.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "capture/screenshot.h"
#include "format/picture_formats.h"
#include "io/filled_text.h"
#include "io/shown_text.h"
#include "pc/host/settings.h"

namespace retroview {
namespace {

// Reads a whole number with both ends of the range allowed: for -j, called with 1 and 256, the
// values 1 and 256 pass while 0 and 257 are refused. The option's name is passed along for the
// message alone.
int ParseCount(std::string_view option, std::string_view value, int least, int most) {
  // IsShortNumber has to stand first: std::stoi throws exceptions of its own on text without a
  // number or on overflow, and the || keeps it from seeing a value that failed the test. Those
  // exceptions would not be the UsageError that the rest of the parsing uses.
  if (!IsShortNumber(value) || std::stoi(std::string(value)) < least || std::stoi(std::string(value)) > most)
    throw UsageError{std::string(option) + ": '" + ShownText(value) + "' is not a number from " +
                     std::to_string(least) + " to " + std::to_string(most)};
  return std::stoi(std::string(value));
}

// The word's meaning, from the words the option takes.
template <typename Kind, size_t N>
Kind WordValue(std::string_view option, std::string_view value, const std::array<SettingWord<Kind>, N>& words) {
  // The comparison is exact, so "PNG" is not "png"; the words all and menu of -m are compared
  // without regard to case, elsewhere.
  for (const SettingWord<Kind>& word : words)
    if (value == word.word) return word.kind;
  // The accepted words in the message come from the table just searched, so a word added to the
  // table shows up here by itself.
  throw UsageError{std::string(option) + ": unknown value '" + ShownText(value) + "'; use " +
                   ListedWords(WordsOf(words))};
}

// The array's size is written out and has to grow with the list: a size too small does not
// compile, while one too large leaves a blank entry at the end that the search and the word lists
// would walk over too.
constexpr std::array<SettingWord<ExportFormat>, 7> kFormatWords = {{{"png", ExportFormat::png},
                                                                    {"pcx", ExportFormat::pcx},
                                                                    {"gif", ExportFormat::gif},
                                                                    {"vram", ExportFormat::vram},
                                                                    {"ans", ExportFormat::ans},
                                                                    {"bin", ExportFormat::bin},
                                                                    {"xb", ExportFormat::xb}}};
// These are the single items of --palette; ApplyPalette splits the list before looking them up.
constexpr std::array<SettingWord<PaletteFile>, 4> kPaletteWords = {
    {{"gpl", PaletteFile::gpl}, {"hex", PaletteFile::hex}, {"pal", PaletteFile::pal}, {"act", PaletteFile::act}}};

// The user's word and the enumerator differ here: "best" selects PaletteRule::picked.
constexpr std::array<SettingWord<PaletteRule>, 2> kColorsWords = {
    {{"best", PaletteRule::picked}, {"popular", PaletteRule::popular}}};
constexpr std::array<SettingWord<Dither>, 3> kDitherWords = {
    {{"ordered", Dither::ordered}, {"diffusion", Dither::diffusion}, {"none", Dither::none}}};

constexpr std::array<SettingWord<TextGlyphs>, 2> kGlyphsWords = {
    {{"all", TextGlyphs::all}, {"blocks", TextGlyphs::blocks}}};

// "auto" gives TerminalWish::automatic, which CheckCombinations treats like an option not given,
// so --terminal auto may stand beside -o while the other three words may not.
constexpr std::array<SettingWord<TerminalWish>, 4> kTerminalWords = {{{"auto", TerminalWish::automatic},
                                                                      {"sixel", TerminalWish::sixel},
                                                                      {"kitty", TerminalWish::kitty},
                                                                      {"none", TerminalWish::none}}};

// What -m takes besides the modes' names and keys: every mode, or the seven
// of the dialogue's menu.
constexpr std::string_view kAllModes = "all";
constexpr std::string_view kMenuModes = "menu";

// The words offered for -m: first the one-character keys, then the names, then the two group
// words. A mode whose key is 0 has no key to offer and appears by its name alone.
std::vector<std::string> ModeWords() {
  std::vector<std::string> words;
  for (const ModeFacts& mode : kModes)
    if (mode.key != 0) words.emplace_back(1, mode.key);
  for (const ModeFacts& mode : kModes) words.emplace_back(mode.name);
  words.emplace_back(kAllModes);
  words.emplace_back(kMenuModes);
  return words;
}

// Joins the names for the unknown-mode message; the separator goes before each name but the first,
// so none is left over at the end.
std::string ModeNames() {
  std::string names;
  for (const ModeFacts& mode : kModes) names += (names.empty() ? "" : ", ") + std::string(mode.name);
  return names;
}

// Gives the range of the menu's keys as text, from the first mode with a key to the last in table
// order: keys 1, 2 and 3 would give "1 to 3". The text reads correctly only while the keys in
// kModes run in sequence, since those in between are not looked at.
std::string MenuKeys() {
  std::string keys;
  for (const ModeFacts& mode : kModes)
    if (mode.key != 0) keys += keys.empty() ? std::string(1, mode.key) : "";
  // Walking backwards, the first mode with a key is the last one of the table. With no keyed mode
  // at all the loop falls through and the empty text is returned.
  for (auto mode = kModes.rbegin(); mode != kModes.rend(); ++mode)
    if (mode->key != 0) return keys + " to " + std::string(1, mode->key);
  return keys;
}

// The items of a comma-separated list; an empty item is refused.
std::vector<std::string_view> ListItems(std::string_view option, std::string_view value) {
  // The items are views into the option's text, not copies, so that text has to outlive the
  // returned vector.
  std::vector<std::string_view> items;
  // For "1,3,cga4" the starts are 0, 2 and 4, giving "1", "3" and "cga4". After a trailing comma,
  // as in "1,", start equals the length, which substr still allows; the item is then empty and
  // refused.
  for (size_t start = 0;;) {
    const size_t comma = value.find(',', start);
    // In the last item comma is npos, and passing npos on as the length takes the rest of the
    // text; subtracting start from it would be no real length.
    const std::string_view item = value.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (item.empty())
      throw UsageError{std::string(option) + ": '" + ShownText(value) +
                       "' has an empty item; separate them by one comma"};
    items.push_back(item);
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// Each mode of the list once, in the order given.
void ApplyMode(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  // Modes are kept as pointers to their facts and compared by address. Since line.modes is not
  // cleared first, a second -m adds to the first, and a mode already there keeps its earlier
  // place.
  const auto add = [&line](const ModeFacts& mode) {
    if (std::find(line.modes.begin(), line.modes.end(), &mode) == line.modes.end()) line.modes.push_back(&mode);
  };
  for (const std::string_view item : ListItems(option, *value)) {
    // The group words are tested before FindMode, so a mode named "all" or "menu" could not be
    // reached by that name.
    const bool all = SameNameIgnoringCase(item, kAllModes), menu = SameNameIgnoringCase(item, kMenuModes);
    if (all || menu) {
      // Remembers that a group word was used, because afterwards line.modes looks the same as if
      // the modes had been listed one by one. CheckCombinations needs the difference: a group is
      // accepted only with -o.
      line.mode_group = true;
      // Goes through the modes in table order, where "menu" takes those with a key. With "3,menu"
      // the mode of key 3 stays first and the other keyed modes follow it.
      for (const ModeFacts& mode : kModes)
        if (all || mode.key != 0) add(mode);
      continue;
    }
    const ModeFacts* mode = FindMode(item);
    if (mode == nullptr)
      throw UsageError{"unknown mode '" + ShownText(item) + "'; the modes are " + MenuKeys() + " or " + ModeNames() +
                       ", or all, or menu"};
    add(*mode);
  }
}

// One handler for the settings that are kept as the user's word instead of as an enumerator: Field
// is the member to fill and Words the table to check against. An unknown word throws in WordValue
// before the member is touched, so what is stored is a word of that table.
template <auto Field, const auto& Words>
void ApplySetting(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  WordValue(option, *value, Words);  // checked here, read by the machine's settings
  line.*Field = std::string(*value);
}

// Makes a plain function without parameters out of a word table, the form in which a row of
// kOptions takes its words. The table has to be a template argument because a function pointer
// carries no data with it.
template <const auto& Words>
std::vector<std::string> WordList() {
  return WordsOf(Words);
}

// "auto" is taken out before ParseCount sees it, since it is not a number; everything else has to
// be a colour from 0 to 15.
void ApplyBackground(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.background = *value == "auto" ? kAutoBackground : ParseCount(option, *value, 0, 15);
}

// Has to agree with what ApplyBackground accepts: "auto" and the sixteen numbers 0 to 15,
// seventeen words in all.
std::vector<std::string> BackgroundWords() {
  std::vector<std::string> words = {"auto"};
  for (int color = 0; color < 16; ++color) words.push_back(std::to_string(color));
  return words;
}

// Refuses an empty name, as from -o "", here where the option can still be named in the message.
// The name "-" passes like any other text.
void ApplyOutput(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  if (value->empty()) throw UsageError{std::string(option) + " needs a file or folder name"};
  line.output = std::string(*value);
}

void ApplyFont(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  if (value->empty()) throw UsageError{std::string(option) + " needs a font file's name"};
  line.font = std::string(*value);
}

void ApplyJobs(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  // The least value is 1, which leaves 0 free to mean that -j was not given; CheckCombinations
  // relies on that.
  line.jobs = ParseCount(option, *value, 1, 256);
}

// A value stored here also marks the option as given, and CheckCombinations then asks for -o.
void ApplyFormat(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.format = WordValue(option, *value, kFormatWords);
}

// A bare --scale is the factor pair itself; a number after it multiplies it.
void ApplyScale(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  // The value may be missing here, as --scale is the one row of kOptions with V::number, so it is
  // tested before use. The handlers of V::required rows read theirs without a test, and a row
  // changed to V::number would need one in its handler.
  line.scale = value ? ParseCount(option, *value, 1, kMaxScreenshotEnlargement) : 1;
}

// Collects the kinds once each in the order given: "gpl,hex,gpl" leaves gpl and hex. A second
// --palette goes on with the same list, which is why its row in kOptions ends in true.
void ApplyPalette(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  for (const std::string_view item : ListItems(option, *value)) {
    const PaletteFile palette = WordValue(option, item, kPaletteWords);
    if (std::find(line.palettes.begin(), line.palettes.end(), palette) == line.palettes.end())
      line.palettes.push_back(palette);
  }
}

// Unlike the settings handled by ApplySetting, the looks are stored as the enumerator, so the word
// itself is not kept.
void ApplyColors(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.look.colors = WordValue(option, *value, kColorsWords);
}

void ApplyDither(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.look.dither = WordValue(option, *value, kDitherWords);
}

void ApplyGlyphs(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.look.text_glyphs = WordValue(option, *value, kGlyphsWords);
}

// The option takes no value, so its presence is the whole message; the value parameter is there
// because all handlers share one signature.
void ApplyBrightBackground(CommandLine& line, std::string_view, std::optional<std::string_view>) {
  line.look.bright_background = true;
}

void ApplyTerminal(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.terminal = WordValue(option, *value, kTerminalWords);
}

void ApplyFitLight(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.treatment.light = WordValue(option, *value, kFitLightWords);
}

void ApplyPixels(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  line.treatment.pixels = WordValue(option, *value, kPixelWords);
}

// --brightness, --contrast, --saturation: a percentage, 100 changing nothing.
template <int Adjustments::*Field>
void ApplyPercent(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  // The pointer to member picks which of the adjustments is written, so the three options share
  // one range, 0 to kMaxAdjustment.
  line.treatment.adjustments.*Field = ParseCount(option, *value, 0, kMaxAdjustment);
}

// --gamma: a decimal number from 0.1 to 4, kept in hundredths.
void ApplyGamma(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  // digits_after_point is -1 until a point is seen and then counts the decimals. For "1.5"
  // hundredths goes 1, then 15 with one decimal, and the padding below makes it 150.
  int hundredths = 0, digits_after_point = -1;
  bool any_digit = false;
  for (const char c : *value) {
    // A second point fails this test, because the count is no longer negative, and falls through
    // to the refusal.
    if (c == '.' && digits_after_point < 0) {
      // The test of hundredths before it grows keeps a long run of digits from overflowing the
      // int: once the value is past kMaxAdjustment, a further digit is refused. A third decimal is
      // refused as well, not rounded, so "1.234" is an error.
      digits_after_point = 0;
    } else if (c >= '0' && c <= '9' && hundredths <= kMaxAdjustment && digits_after_point < 2) {
      hundredths = hundredths * 10 + (c - '0');
      any_digit = true;
      if (digits_after_point >= 0) ++digits_after_point;
    } else {
      // A negative value marks the text as bad: it skips the padding and fails the range check
      // below, so one message serves every kind of error.
      hundredths = -1;
      break;
    }
  }
  // Supplies the decimals that were not typed: "2" has none and is multiplied by 10 twice to 200,
  // "0.1" has one and goes from 1 to 10. The max turns the -1 of a text without a point into no
  // decimals.
  for (int i = std::max(digits_after_point, 0); i < 2 && hundredths >= 0; ++i) hundredths *= 10;
  // any_digit refuses the empty text and a lone point. A missing digit on one side of the point is
  // fine: ".5" is 50 and "1." is 100.
  if (!any_digit || hundredths < kMinGamma || hundredths > kMaxAdjustment)
    throw UsageError{std::string(option) + ": '" + ShownText(*value) +
                     "' is not a gamma from 0.1 to 4 (1 changes nothing)"};
  line.treatment.adjustments.gamma = hundredths;
}

void ApplyCover(CommandLine& line, std::string_view, std::optional<std::string_view>) { line.treatment.cover = true; }

// Serves the options that do no more than switch a bool on; the member is a template argument, so
// each row of kOptions names its own.
template <auto Field>
void ApplyFlag(CommandLine& line, std::string_view, std::optional<std::string_view>) {
  line.*Field = true;
}

// --crt and --crt-curved write the same member, so the one applied last decides.
template <const char* Kind>
void ApplyCrt(CommandLine& line, std::string_view, std::optional<std::string_view>) {
  line.crt = Kind;
}
// Named arrays are needed because a string literal cannot be a template argument, while an array
// with static storage can.
constexpr char kCrtOn[] = "on";
constexpr char kCrtCurved[] = "curved";

// --crt-size WxH, each from 16 to 8192.
void ApplyCrtSize(CommandLine& line, std::string_view option, std::optional<std::string_view> value) {
  // The first x splits the text: "1600x1200" gives "1600" and "1200". A further x stays in the
  // height.
  const size_t by = value->find('x');
  const auto fail = [&] {
    return UsageError{std::string(option) + ": '" + ShownText(*value) +
                      "' is not a size WIDTHxHEIGHT, each from 16 to 8192"};
  };
  if (by == std::string_view::npos) throw fail();
  const std::string_view width = value->substr(0, by), height = value->substr(by + 1);
  // Both halves are tested before std::stoi reads them, as in ParseCount; a missing half, as in
  // "x1200", is an empty text here.
  if (!IsShortNumber(width) || !IsShortNumber(height)) throw fail();
  line.crt_width = std::stoi(std::string(width));
  line.crt_height = std::stoi(std::string(height));
  // The range is checked after the members are written; that does no harm, since the exception
  // ends the parsing and the half-filled CommandLine is not returned. The lower limit also keeps a
  // width that was given from being 0, which CheckCombinations takes as not given.
  if (line.crt_width < 16 || line.crt_width > 8192 || line.crt_height < 16 || line.crt_height > 8192) throw fail();
}

// Keeps the value unchecked; a line with it also passes CheckCombinations without further tests.
void ApplyCompletion(CommandLine& line, std::string_view, std::optional<std::string_view> value) {
  line.completion = std::string(*value);
}

using V = OptionValue;
using C = Completes;

// Where the help's list of modes goes, under -m.
constexpr std::string_view kModeListMark = "@modes@";

// A row holds the letter (0 for none), the long name, whether a value is taken, the value's name
// in the help, the help text, the function listing the words, what to complete, the handler, and
// at the end true for the options that may be repeated. The word list and the handler of a row
// should use the same table, as --adapter does with kAdapterWords, or the words offered and the
// words accepted drift apart. The limits quoted in the help are plain text and have to be changed
// together with the numbers in the handlers.
constexpr Option<CommandLine> kOptions[] = {
    {'m', "mode", V::required, "MODE",
     "the display mode, by key or name (default: the richest\n"
     "the machine's adapter has; vga256 on a VGA):\n"
     "@modes@\n"
     "a mode named after its screen takes its colours from\n"
     "the picture; a list (-m 1,3,cga4, or -m given again)\n"
     "writes each mode with -o, and in the window shows the\n"
     "first, N stepping through them; with -o, -m all writes\n"
     "every mode and -m menu the seven of the dialogue's menu",
     ModeWords, C::words, ApplyMode, true},
    {0, "background", V::required, "C",
     "colour 0 of the CGA four-colour modes: one of the\n"
     "sixteen RGBI colours, 0 to 15 (default 0, black), or\n"
     "auto for the one that shows the picture best",
     BackgroundWords, C::words, ApplyBackground},
    {0, "colors", V::required, "C",
     "the palette of the modes that take their colours from\n"
     "the picture: best (default) chooses it for the picture\n"
     "within the adapter's own colours (any of the VGA DAC's\n"
     "262,144, sixteen of the EGA's 64), keeping small areas\n"
     "of a strongly different colour; a picture of no more\n"
     "colours than the palette holds keeps its own (the\n"
     "nearest the adapter has), undithered, and an indexed\n"
     "one its colour numbers; popular is the dialogue's\n"
     "rule, the most frequent cells of a coarse grid (with\n"
     "--fit-light srgb: the dialogue's picture)",
     WordList<kColorsWords>, C::words, ApplyColors},
    {0, "dither", V::required, "D",
     "ordered (default; the 8x8 Bayer texture of the period),\n"
     "diffusion (Floyd-Steinberg in linear light; black and\n"
     "white on Hercules and CGA) or none (nearest colour);\n"
     "the stripe modes are always ordered, their stripes\n"
     "being the dither",
     WordList<kDitherWords>, C::words, ApplyDither},
    {0, "glyphs", V::required, "G",
     "the glyphs the text modes draw a picture with: all\n"
     "(default; the 256 of code page 437) or blocks (the\n"
     "blocks and shades alone, no letters)",
     WordList<kGlyphsWords>, C::words, ApplyGlyphs},
    {0, "font", V::required, "FILE",
     "a PSF console font (8, 14 or 16 lines high, gzipped or\n"
     "not) for the text modes of its height, in place of the\n"
     "system's VGA fonts",
     nullptr, C::files, ApplyFont},
    {0, "bright-background", V::none, "",
     "text modes: attribute bit 7 is the background's\n"
     "intensity (sixteen backgrounds) instead of blink (eight)",
     nullptr, C::nothing, ApplyBrightBackground},
    {0, "pixels", V::required, "P",
     "the shape of the picture's pixels: auto (default) takes\n"
     "a picture of a screen's size (720x348, 640x200,\n"
     "640x350, 640x480, 320x200), one that is a screen\n"
     "enlarged in whole blocks of one colour, or one whose\n"
     "stored pixel aspect makes it 4:3, as that screen: shown\n"
     "pixel for pixel in a mode of its size, filling the 4:3\n"
     "picture in any other; square takes every pixel as\n"
     "square (a photo that has a screen's size); screen\n"
     "takes every picture as a 4:3 screen",
     WordList<kPixelWords>, C::words, ApplyPixels},
    {0, "fit-light", V::required, "L",
     "the light a picture is fitted to the screen in: linear\n"
     "(default; as pixels mix on the eye, so fine bright\n"
     "detail keeps its brightness) or srgb (the stored\n"
     "values averaged as they are)",
     WordList<kFitLightWords>, C::words, ApplyFitLight},
    {0, "cover", V::none, "",
     "fill the screen: the picture scaled to cover it, keeping\n"
     "its shape, and cropped about its centre (by default it\n"
     "fits whole, on black bars; F switches in the window)",
     nullptr, C::nothing, ApplyCover},
    {0, "brightness", V::required, "P", "the picture's colours scaled to P percent (100: as is)", nullptr, C::nothing,
     ApplyPercent<&Adjustments::brightness>},
    {0, "contrast", V::required, "P", "steeper (over 100) or flatter about the middle grey", nullptr, C::nothing,
     ApplyPercent<&Adjustments::contrast>},
    {0, "saturation", V::required, "P",
     "stronger (over 100) or paler colours, 0 grey, in linear\n"
     "light at the same luminance",
     nullptr, C::nothing, ApplyPercent<&Adjustments::saturation>},
    {0, "gamma", V::required, "G",
     "middle tones lighter (over 1) or darker (under 1), 0.1\n"
     "to 4; all four are applied to the fitted picture, in\n"
     "the order gamma, brightness, contrast, saturation",
     nullptr, C::nothing, ApplyGamma},
    {0, "adapter", V::required, "A", "graphics adapter: @words@", WordList<kAdapterWords>, C::words,
     ApplySetting<&CommandLine::adapter, kAdapterWords>},
    {0, "monitor", V::required, "M",
     "phosphor of the two-colour modes: @words@ (in the\n"
     "window, and as the lit colour of the files of -o)",
     WordList<kMonitorWords>, C::words, ApplySetting<&CommandLine::monitor, kMonitorWords>},
    {0, "scaling", V::required, "S",
     "how the window enlarges: @words@ (sharp smooths\n"
     "to fit, integer keeps to whole-number blocks)",
     WordList<kScalingWords>, C::words, ApplySetting<&CommandLine::scaling, kScalingWords>},
    {0, "crt", V::none, "",
     "the screen through its monitor, as the tube showed it:\n"
     "the beam's lines, the phosphor's mask and glow and its\n"
     "afterglow (in the window, K switches; with -o, a\n"
     "full-colour PNG of the picture on the tube)",
     nullptr, C::nothing, ApplyCrt<kCrtOn>},
    {0, "crt-curved", V::none, "", "as --crt, on the curved glass of the tube with its\nrounded corners", nullptr,
     C::nothing, ApplyCrt<kCrtCurved>},
    {0, "crt-size", V::required, "WxH",
     "the size of the PNG of -o --crt (default 1600x1200,\n"
     "or the size --scale gives the screen)",
     nullptr, C::nothing, ApplyCrtSize},
    {'r', "recursive", V::none, "", "with a folder: the pictures of its subfolders too", nullptr, C::nothing,
     ApplyFlag<&CommandLine::recursive>},
    {0, "full-decoding", V::none, "",
     "decode JPEG and WebP pictures at their full size; by\n"
     "default a large one is decoded at 1/2, 1/4 or 1/8 of\n"
     "it, the most that still leaves twice the size it takes\n"
     "on the screen, and fitted from there (a GIF or run-\n"
     "length BMP of over 16 megapixels at about that twice)",
     nullptr, C::nothing, ApplyFlag<&CommandLine::full_decoding>},
    {'o', "output", V::required, "OUT",
     "write the screens instead of showing them: OUT is a\n"
     "folder (if it exists or ends in /) that gets\n"
     "NAME.MODE.png (NAME.EXT.MODE.png where two pictures\n"
     "share a NAME; with -r in subfolders mirroring the\n"
     "folder's), or one file, or - for standard output",
     nullptr, C::files, ApplyOutput},
    {'j', "jobs", V::required, "N", "pictures drawn at once (default: one a core)", nullptr, C::nothing, ApplyJobs},
    {0, "pages", V::none, "",
     "text art taller than a screen, in a text mode: one\n"
     "screen a file, NAME.MODE-N.png from 1 (by default one\n"
     "tall file of the whole art)",
     nullptr, C::nothing, ApplyFlag<&CommandLine::pages>},
    {0, "format", V::required, "F",
     "png (indexed, palette in colour-number order), pcx,\n"
     "gif (indexed as well; of an animated GIF, an animated\n"
     "GIF of every frame with its delay, one palette for all),\n"
     "or vram (the adapter's memory as BLOAD files, several a\n"
     "screen: -o must be a folder);\n"
     "the text modes also ans (ANSI escapes), bin (the cells)\n"
     "and xb (XBin), each with a SAUCE record or its font;\n"
     "by default the file name's extension (.png, .pcx,\n"
     ".gif, .ans, .bin, .xb), PNG for a folder or standard\n"
     "output",
     WordList<kFormatWords>, C::words, ApplyFormat},
    {0, "scale", V::number, "N",
     "PNG enlarged by whole factors so that viewers that ignore\n"
     "the pixel aspect show it nearly 4:3 (N times the factor\n"
     "pair: Hercules 2x3, CGA 2x5, EGA 3x4, VGA 1x1, VGA 256\n"
     "5x6; off 4:3 by Hercules 3.4 % too wide, CGA 4.0 %\n"
     "too narrow, EGA 2.9 % too wide, the VGA modes not at\n"
     "all; the pixel-aspect chunk gives the rest)",
     nullptr, C::nothing, ApplyScale},
    {0, "palette", V::required, "P",
     "a palette file beside each screen: @words@,\n"
     "or a list of them (gpl,hex, or --palette given again)",
     WordList<kPaletteWords>, C::words, ApplyPalette, true},
    {0, "no-overwrite", V::none, "", "skip outputs that exist", nullptr, C::nothing,
     ApplyFlag<&CommandLine::no_overwrite>},
    {0, "force", V::none, "", "replace read-only outputs", nullptr, C::nothing, ApplyFlag<&CommandLine::force>},
    {0, "studio", V::none, "",
     "the studio window, also without a picture (one can be\n"
     "dropped onto it or chosen with Ctrl+O)",
     nullptr, C::nothing, ApplyFlag<&CommandLine::studio>},
    {0, "terminal", V::required, "T",
     "the studio in a terminal that draws pictures, where no\n"
     "window can be opened: auto (default) asks the terminal,\n"
     "sixel or kitty draw with that protocol (also where a\n"
     "window could open; the screens alone, once, where\n"
     "standard input or output is no terminal), none never",
     WordList<kTerminalWords>, C::words, ApplyTerminal},
    {'h', "help", V::none, "", "show this help and exit", nullptr, C::nothing, ApplyFlag<&CommandLine::help>},
    {0, "version", V::none, "", "show the version and exit", nullptr, C::nothing, ApplyFlag<&CommandLine::version>},
    {0, "completion", V::required, "", "", nullptr, C::nothing, ApplyCompletion},
};

// Works on the finished CommandLine, so the order in which the options were typed does not matter.
// The first rule broken gives the message, so the order of the tests decides what the user reads
// when several are broken.
void CheckCombinations(const CommandLine& line) {
  // These three ask for something other than pictures, so they are accepted without one and beside
  // options that would otherwise clash.
  if (line.help || line.version || line.completion) return;
  if (line.pictures.empty() && !line.studio) throw UsageError{"no picture given"};
  if (line.studio && line.output) throw UsageError{"--studio shows pictures in a window; -o writes them"};
  if (line.terminal != TerminalWish::automatic && line.output)
    throw UsageError{"--terminal shows pictures in the terminal; -o writes them"};
  // Everything in this block concerns written files only. The tests work because each member has a
  // value that means not given: an empty optional or list, false, or 0 for jobs.
  if (!line.output) {
    if (line.mode_group) throw UsageError{"-m all and -m menu write files: give -o as well"};
    if (line.format) throw UsageError{"--format is for files written with -o"};
    if (!line.palettes.empty()) throw UsageError{"--palette is for files written with -o"};
    if (line.no_overwrite || line.force) throw UsageError{"--no-overwrite and --force are for files written with -o"};
    if (line.jobs != 0) throw UsageError{"-j is for files written with -o"};
    if (line.pages) throw UsageError{"--pages is for files written with -o"};
  }
  // Needs both: -o without --crt, or --crt without -o, refuses the size too. Testing the width is
  // enough, as ApplyCrtSize sets both or throws.
  if (line.crt_width != 0 && !(line.output && line.crt))
    throw UsageError{"--crt-size is for the files written with -o and --crt"};
  // Reached only with -o, since without it either option was already refused above.
  if (line.no_overwrite && line.force) throw UsageError{"--no-overwrite and --force cannot be used together"};
  // Standard input is used up by its first reader, so a second "-" would have nothing left to
  // read.
  int from_stdin = 0;
  for (const std::string& picture : line.pictures) from_stdin += picture == "-" ? 1 : 0;
  if (from_stdin > 1) throw UsageError{"standard input ('-') can be read only once"};
}

// The help's list of modes: key, name, screen and looks, one a line.
std::string ModeList() {
  size_t longest = 0;
  // A pass of its own, because the width of the name column has to be known before the first line
  // is written.
  for (const ModeFacts& mode : kModes) longest = std::max(longest, mode.name.size());
  std::string modes;
  for (const ModeFacts& mode : kModes) {
    const ScreenFacts& screen = FactsOf(mode.screen);
    std::string name(mode.name);
    // Pads to one more than the longest name, so the adapters line up with a space between: with a
    // longest name of 7 letters, "ega" becomes 8 characters wide.
    name.resize(longest + 1, ' ');
    // Shows studio_key instead of key, since key is 0 for the modes outside the menu and would put
    // a null character into the help.
    modes += "    " + std::string(1, mode.studio_key) + "  " + name + std::string(screen.adapter) + " " +
             std::to_string(screen.width_px) + "x" + std::to_string(screen.height_px) + ", " + std::string(mode.looks) +
             "\n";
  }
  return modes;
}

// The options' help with the list of modes put in.
std::string FilledOptionsHelp() {
  std::string text = OptionsHelp(CommandLineOptions());
  // Without the mark the help is returned as it is, so renaming it in the -m row or in
  // kModeListMark alone would leave the list of modes out, with no error.
  if (const size_t mark = text.find(kModeListMark); mark != std::string::npos) {
    // The whole line of the mark is replaced, with the indentation before it, because the lines of
    // ModeList bring their own. If no line break comes before the mark, rfind gives npos, and
    // adding 1 wraps it to 0, the start of the text.
    const size_t line_start = text.rfind('\n', mark) + 1;
    // The length counts the line break too: a line starting at 100 with its break at 130 gives 31
    // characters. ModeList ends in a line break of its own, so the next option still starts on a
    // new line.
    text.replace(line_start, text.find('\n', mark) + 1 - line_start, ModeList());
  }
  return text;
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run and can be kept by the
// caller.
std::span<const Option<CommandLine>> CommandLineOptions() { return kOptions; }

// The handlers fill line while ParseOptions runs, and the pictures are what it returns. The check
// has to come last, as it compares options with each other and with the pictures; a UsageError
// from either step goes on to the caller.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.pictures = ParseOptions(CommandLineOptions(), arguments, line);
  CheckCombinations(line);
  return line;
}

// The help's paragraphs are broken at this width.
constexpr size_t kHelpWidth = 76;

// Only the PICTURE paragraph is broken by FilledParagraph, because the length of the format list
// in it is not fixed. The other lines are broken by hand, so an edit there has to keep them within
// the width itself.
std::string HelpText(std::string_view sample_folder) {
  return "Usage: retroview [OPTION]... PICTURE...\n"
         "       retroview                (no arguments: the German dialogue of the original)\n"
         "Shows pictures as the classic PC graphics adapters showed them.\n"
         "\n" +
         FilledParagraph(
             "PICTURE is " + FormatsInHelp() +
                 ", told apart by its first bytes (text art by its SAUCE record, else by its extension, and drawn as "
                 "the VGA's text screen: 80x25 cells a 720x400 picture); \"-\" reads standard input. A picture that is "
                 "not "
                 "an RGB file is fitted to the mode's screen, keeping its shape on the 4:3 tube, and "
                 "centred on black; an RGB file is shown as it is. A folder stands for the pictures in "
                 "it, in name order (-r: its subfolders' too). The window plays an animated GIF in the "
                 "mode, each frame for its delay.",
             kHelpWidth) +
         "\n" + FilledOptionsHelp() +
         "An option that takes a value is given once; -m and --palette take lists,\n"
         "and given again add to them.\n"
         "\n"
         "In the window: the mode keys above switch the mode (" +
         StudioModeKeys() +
         "),\n"
         "N the next mode, Tab shows all modes side by side, Space the original while\n"
         "held, Left/Right the previous/next picture, S saves the screen, Ctrl+C\n"
         "copies it to the clipboard (with xclip or wl-copy), M the\n"
         "monitor tint, I whole-number scaling, K the picture through the monitor,\n"
         "P pauses an animation and , and . step its frames, F the picture filling\n"
         "the screen (cropped) or whole, Z the loupe (1:1, 2:1, 4:1 about the\n"
         "pointer; the arrows or a drag move it, Esc ends it), Up/Down/Home/End\n"
         "and the wheel scroll text art taller than the screen, F11 or Alt+Enter\n"
         "fullscreen, F1 or ? the keys, Esc or q ends. A terminal that draws no\n"
         "pictures shows the text modes as its own text.\n"
         "\n"
         "Settings (environment): RETROVIEW_ADAPTER, RETROVIEW_MONITOR,\n"
         "RETROVIEW_SCALING, RETROVIEW_CRT (on or curved: the window through the\n"
         "monitor), RETROVIEW_DISPLAY (none: no window), RETROVIEW_SCREENSHOT\n"
         "(the screen shown last is written there as a PNG at the end) and\n"
         "RETROVIEW_SCREENSHOT_SCALE (1 to 8: that screenshot enlarged as --scale N).\n"
         "\n"
         "Exit status: 0 every picture shown or written, 1 any failed, 2 a bad command\n"
         "line.\n"
         "\n"
         "Sample pictures to try, a test card and a landscape for each screen, are in\n"
         "  " +
         std::string(sample_folder) +
         "\n"
         "(card640.rgb and scene640.rgb for modes 5 and 6, 320 for 7, ega for 3 and 4,\n"
         "cga for 2, herc for 1).\n"
         "\n"
         "Examples:\n"
         "  retroview photo.jpg\n"
         "  retroview -m ega photo.jpg other.png\n"
         "  retroview -o out/ -m all *.jpg\n";
}

}  // namespace retroview
