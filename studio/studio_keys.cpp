#include "studio/studio_keys.h"

#include <algorithm>

#include "format/modes.h"

namespace retroview {
namespace {

constexpr StudioKey kStudioKeys[] = {
    {StudioCommand::mode, {}, "", "the display modes"},
    {StudioCommand::next_mode, {{{'n', 0}}}, "N", "the next mode, through all of them"},
    {StudioCommand::sheet, {{{kKeyTab, 0}}}, "Tab", "all modes side by side"},
    // Scrolling on the sheet's line, so that the help still fits the
    // window in its largest letters (Home and End are named elsewhere).
    {StudioCommand::line_up, {{{kKeyUp, 0}}}, "Up Down", "scroll tall art", true},
    {StudioCommand::line_down, {{{kKeyDown, 0}}}, "", ""},
    {StudioCommand::art_top, {{{kKeyHome, 0}}}, "", ""},
    {StudioCommand::art_end, {{{kKeyEnd, 0}}}, "", ""},
    {StudioCommand::original, {{{' ', 0}}}, "Space", "the original, while held"},
    // On the original's line, so that the help still fits the window in its
    // largest letters; the arrows and the drag are said when the loupe comes.
    {StudioCommand::loupe, {{{'z', 0}}}, "Z", "loupe 1:1, 2:1, 4:1", true},
    {StudioCommand::previous, {{{kKeyLeft, 0}, {kKeyPageUp, 0}}}, "Left, Right", "previous, next picture"},
    {StudioCommand::next, {{{kKeyRight, 0}, {kKeyPageDown, 0}}}, "", ""},
    // An animation's keys on the pictures' line, so that the help still fits
    // the window in its largest letters.
    {StudioCommand::pause, {{{'p', 0}}}, "P , .", "pause, frame back/on", true},
    {StudioCommand::previous_frame, {{{',', 0}}}, "", ""},
    {StudioCommand::next_frame, {{{'.', 0}}}, "", ""},
    {StudioCommand::save, {{{'s', 0}}}, "S", "save this screen (or all modes) as a PNG"},
    {StudioCommand::copy, {{{'c', kModCtrl}}}, "Ctrl+C", "copy it", true},
    {StudioCommand::tint, {{{'m', 0}}}, "M", "monitor tint (black and white modes)"},
    {StudioCommand::scaling, {{{'i', 0}}}, "I", "whole-number scaling"},
    {StudioCommand::crt, {{{'k', 0}}}, "K", "through the monitor", true},
    // One line for the look, so that the help still fits the window in
    // its largest letters.
    {StudioCommand::colors, {{{'c', 0}}}, "C D", "palette; dither"},
    {StudioCommand::dither, {{{'d', 0}}}, "", ""},
    {StudioCommand::darker, {{{'-', 0}}}, "- + [ ]", "brightness, contrast down/up", true},
    {StudioCommand::brighter, {{{'=', 0}, {'+', 0}}}, "", ""},
    {StudioCommand::less_contrast, {{{'[', 0}}}, "", ""},
    {StudioCommand::more_contrast, {{{']', 0}}}, "", ""},
    {StudioCommand::cover, {{{'f', 0}}}, "F", "fill the screen (cropped), or whole"},
    {StudioCommand::fullscreen, {{{FunctionKey(11), 0}, {kKeyEnter, kModAlt}}}, "F11", "fullscreen (also Alt+Enter)"},
    {StudioCommand::open, {{{'o', kModCtrl}}}, "Ctrl+O", "open a picture (or drop one onto the window)"},
    {StudioCommand::help, {{{kKeyF1, 0}, {'?', 0}}}, "F1, ?", "these keys"},
    {StudioCommand::back, {{{kKeyEscape, 0}}}, "Esc", "back to the picture; on the picture, end"},
    {StudioCommand::quit, {{{'q', 0}}}, "Q", "end"},
};

const StudioKey& RowOf(StudioCommand command) {
  for (const StudioKey& row : kStudioKeys)
    if (row.command == command) return row;
  return kStudioKeys[0];
}

}  // namespace

std::span<const StudioKey> StudioKeys() { return kStudioKeys; }

const StudioKey* StudioKeyOf(const WindowKeyPress& press) {
  const int mods = press.mods & kModCommand;
  if (mods == 0 && press.key > 0 && press.key < 0x80 && ModeOfStudioKey(static_cast<char>(press.key)) != nullptr)
    return &RowOf(StudioCommand::mode);
  for (const StudioKey& row : kStudioKeys)
    for (const KeyChord& chord : row.chords)
      if (chord.key != 0 && chord.key == press.key && chord.mods == mods) return &row;
  return nullptr;
}

std::string ModeKeysShown() { return StudioModeKeys(); }

std::vector<std::string> KeyHelpLines(bool (*offered)(StudioCommand)) {
  struct Line {
    std::string keys, meaning;
  };
  std::vector<Line> lines;
  bool last_shown = false;  // the row above that names keys is on the last line
  for (const StudioKey& row : kStudioKeys) {
    if (row.keys.empty() && row.command != StudioCommand::mode) continue;
    const bool shown = offered == nullptr || offered(row.command);
    if (shown && row.joined && last_shown) {
      lines.back().keys.append(" ").append(row.keys);
      lines.back().meaning.append("; ").append(row.meaning);
    } else if (shown) {
      lines.push_back(
          {row.command == StudioCommand::mode ? ModeKeysShown() : std::string(row.keys), std::string(row.meaning)});
    }
    last_shown = shown;
  }
  lines.push_back({std::string(RowOf(StudioCommand::back).keys) + ", " + std::string(RowOf(StudioCommand::help).keys),
                   "close these keys"});
  const size_t keys_column = 13;
  std::vector<std::string> shown;
  for (Line& line : lines) {
    line.keys.resize(std::max(line.keys.size() + 1, keys_column), ' ');
    shown.push_back(line.keys + line.meaning);
  }
  return shown;
}

}  // namespace retroview
