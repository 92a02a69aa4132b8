/*
 * Turns one window event into the studio's next state without touching the window or any file.
 * NextView sends key presses to KeyDown and clicks to Click, which change their own copy of the
 * view and return it in a StudioStep. Work such as saving or opening a picture is returned as an
 * action for the caller to carry out. SameFrame compares two views to tell whether the drawn frame
 * differs.
 */
#include "control/cli/studio_view.h"

#include "control/cli/studio_frames.h"
#include "control/cli/studio_keys.h"
#include "format/modes.h"
#include "pc/host/monitor.h"

namespace retroview {
namespace {

StudioStep KeyDown(StudioView view, const WindowKeyPress& press) {
  if (view.page == StudioPage::original) {
    // The original from the sheet is shown until a key: Esc only takes it
    // away, any other key also does what it does on the sheet.
    view.page = StudioPage::sheet;
    // Returns before the key table is asked, so that this press cannot also act on the sheet.
    if (press.key == kKeyEscape) return {view};
  }
  const StudioKey* row = StudioKeyOf(press);
  if (row == nullptr) return {view};
  switch (row->command) {
    case StudioCommand::mode:
      // The mode is dereferenced unchecked, so every key the table gives this command must belong
      // to a mode.
      view.mode = IndexOfMode(*ModeOfStudioKey(static_cast<char>(press.key)));
      view.page = StudioPage::screen;
      break;
    case StudioCommand::sheet:
      view.page = view.page == StudioPage::sheet ? StudioPage::screen : StudioPage::sheet;
      break;
    case StudioCommand::original:
      // Stays set until NextView sees the release of the space bar.
      view.holding_original = true;
      break;
    case StudioCommand::previous:
      // With no pictures the modulo would divide by zero. Otherwise it wraps round: from 0 of 3 to
      // (0 + 3 - 1) % 3 = 2.
      if (view.pictures > 0) view.picture = (view.picture + view.pictures - 1) % view.pictures;
      break;
    case StudioCommand::next:
      if (view.pictures > 0) view.picture = (view.picture + 1) % view.pictures;
      break;
    case StudioCommand::save:
      return {view, StudioAction::save};
    case StudioCommand::tint:
      view.tint = NextTint(view.tint);
      break;
    case StudioCommand::scaling:
      view.scaling = view.scaling == WindowScaling::sharp ? WindowScaling::integer : WindowScaling::sharp;
      break;
    case StudioCommand::fullscreen:
      view.fullscreen = !view.fullscreen;
      break;
    case StudioCommand::help:
      view.help = !view.help;
      break;
    case StudioCommand::back:
      // Undoes one layer per press: first the help, then the sheet, and only from a plain screen
      // does it end the studio.
      if (view.help)
        view.help = false;
      else if (view.page == StudioPage::sheet)
        view.page = StudioPage::screen;
      else
        view.ended = true;
      break;
    case StudioCommand::quit:
      view.ended = true;
      break;
  }
  return {view};
}

StudioStep Click(StudioView view, const WindowClick& click) {
  // A click anywhere on the enlarged original goes back to the sheet, and its position is not
  // used.
  if (view.page == StudioPage::original) {
    view.page = StudioPage::sheet;
    return {view};
  }
  if (view.page != StudioPage::sheet) return {view};
  const int tile =
      SheetTileAt(static_cast<int>(click.x * kStudioCanvasWidth), static_cast<int>(click.y * kStudioCanvasHeight));
  if (tile < 0) return {view};
  // Tile numbers below the table's size are mode indices; the one left over is the original's.
  if (tile < static_cast<int>(kModes.size())) {
    view.mode = static_cast<size_t>(tile);
    view.page = StudioPage::screen;
  } else {
    view.page = StudioPage::original;
  }
  return {view};
}

}  // namespace

StudioStep NextView(const StudioView& view, const WindowEvent& event) {
  if (const auto* press = std::get_if<WindowKeyPress>(&event)) {
    if (press->down) return KeyDown(view, *press);
    StudioView next = view;
    if (press->key == ' ') next.holding_original = false;
    return {next};
  }
  if (const auto* click = std::get_if<WindowClick>(&event)) return Click(view, *click);
  if (const auto* drop = std::get_if<WindowDrop>(&event)) {
    StudioView next = view;
    // The new picture takes the old count as its index: with three pictures it becomes number 3
    // and the count 4. The caller has to append exactly one picture to keep in step.
    next.picture = next.pictures++;
    return {next, StudioAction::open_picture, drop->path};
  }
  if (std::holds_alternative<WindowCloseRequest>(event)) {
    StudioView next = view;
    next.ended = true;
    return {next};
  }
  return {view};
}

bool SameFrame(const StudioView& a, const StudioView& b) {
  StudioView a_framed = a;
  // Scaling and fullscreen are made equal first, so a difference in them alone does not count as a
  // new frame.
  a_framed.scaling = b.scaling;
  a_framed.fullscreen = b.fullscreen;
  return a_framed == b;
}

}  // namespace retroview
