/*
 * Builds the machine's settings from named text values fetched through a caller-supplied lookup.
 * The result starts from the struct's initial values, and each reader overwrites its one field
 * only when it recognises the value. Bad values go to `warn` and reading carries on, so a result
 * always comes back.
 */
#include "pc/host/settings.h"

#include "io/host_line.h"
#include "io/shown_text.h"

#include <array>
#include <string_view>
#include <utility>

namespace retroview {
namespace {

// `out` is written only on a match, so it must arrive holding the kind of choices[0], the word the
// warning says is used. `choices` must not be empty.
template <typename Kind, size_t N>
void ReadChoice(const EnvironmentLookup& lookup, const std::function<void(const std::string&)>& warn, const char* name,
                const std::array<SettingWord<Kind>, N>& choices, Kind& out) {
  const char* value = lookup(name);
  if (value == nullptr || *value == '\0') return;
  for (const auto& [text, kind] : choices) {
    if (text == value) {
      out = kind;
      return;
    }
  }
  std::string known;
  for (const auto& choice : choices) known += (known.empty() ? "" : ", ") + std::string(choice.word);
  // For RETROVIEW_ADAPTER=mda the text reads "RETROVIEW_ADAPTER=mda is not known (vga, ega, cga,
  // hercules, none); using vga".
  warn(ProgramLine(std::string(name) + "=" + ShownText(value) + " is not known (" + known + "); using " +
                   std::string(choices[0].word)));
}

// A whole number 1 .. 8: the screenshot enlarged by that many times its
// screen's block factors; unset, the screenshot keeps the mode's own size.
void ReadScreenshotScale(const EnvironmentLookup& lookup, const std::function<void(const std::string&)>& warn,
                         int& out) {
  const char* value = lookup("RETROVIEW_SCREENSHOT_SCALE");
  if (value == nullptr || *value == '\0') return;
  const std::string_view text = value;
  // Exactly one character is accepted, so "0", "9", "04" and "+4" all end in the warning, and '4'
  // - '0' gives 4 without any overflow to guard against.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '8') {
    out = text[0] - '0';
    return;
  }
  warn(ProgramLine("RETROVIEW_SCREENSHOT_SCALE=" + ShownText(value) +
                   " is not known (a whole number from 1 to 8); the screenshot keeps the mode's own size"));
}

}  // namespace

MachineSettings ReadMachineSettings(const EnvironmentLookup& lookup,
                                    const std::function<void(const std::string&)>& warn) {
  MachineSettings settings;
  // The first word of each list is the default.
  ReadChoice(lookup, warn, "RETROVIEW_ADAPTER", kAdapterWords, settings.adapter);
  ReadChoice(lookup, warn, "RETROVIEW_DISPLAY", kDisplayWords, settings.display);
  ReadChoice(lookup, warn, "RETROVIEW_MONITOR", kMonitorWords, settings.tint);
  ReadChoice(lookup, warn, "RETROVIEW_SCALING", kScalingWords, settings.scaling);
  ReadChoice(lookup, warn, "RETROVIEW_CRT", kCrtWords, settings.crt);
  // No test for an empty value is needed: it gives an empty path, which already means no
  // screenshot.
  if (const char* path = lookup("RETROVIEW_SCREENSHOT"); path != nullptr) settings.screenshot_path = path;
  ReadScreenshotScale(lookup, warn, settings.screenshot_scale);
  return settings;
}

}  // namespace retroview
