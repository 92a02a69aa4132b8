#include "studio/studio_view.h"

#include <algorithm>

#include "format/modes.h"
#include "pc/host/monitor.h"
#include "pc/host/window_scaling.h"
#include "studio/studio_keys.h"

namespace retroview {
namespace {

// One step up or down, held within kLookSteps steps of 100; a value the
// command line gave off the steps comes onto them with the first press.
int Stepped(int percent, bool up) {
  const int low = 100 - kLookStep * kLookSteps, high = 100 + kLookStep * kLookSteps;
  const int on_step = 100 + (percent - 100) / kLookStep * kLookStep;
  const int next =
      up ? (on_step > percent ? on_step : on_step + kLookStep) : (on_step < percent ? on_step : on_step - kLookStep);
  return std::clamp(next, std::min(low, percent), std::max(high, percent));
}

StudioStep KeyDown(StudioView view, const WindowKeyPress& press) {
  if (view.page == StudioPage::original) {
    // The original from the sheet is shown until a key: Esc only takes it
    // away, any other key also does what it does on the sheet.
    view.page = StudioPage::sheet;
    if (press.key == kKeyEscape) return {view};
  }
  const StudioKey* row = StudioKeyOf(press);
  if (row == nullptr) return {view};
  switch (row->command) {
    case StudioCommand::mode:
      view.mode = IndexOfMode(*ModeOfStudioKey(static_cast<char>(press.key)));
      view.page = StudioPage::screen;
      break;
    case StudioCommand::next_mode:
      view.mode = (view.mode + 1) % kModes.size();
      view.page = StudioPage::screen;
      break;
    case StudioCommand::sheet:
      if (view.pictures == 0) break;
      view.page = view.page == StudioPage::sheet ? StudioPage::screen : StudioPage::sheet;
      break;
    case StudioCommand::original:
      view.holding_original = true;
      break;
    case StudioCommand::previous:
      if (view.pictures > 0) view.picture = (view.picture + view.pictures - 1) % view.pictures;
      break;
    case StudioCommand::next:
      if (view.pictures > 0) view.picture = (view.picture + 1) % view.pictures;
      break;
    case StudioCommand::save:
      if (view.pictures == 0) break;
      return {view, StudioAction::save};
    case StudioCommand::open:
      return {view, StudioAction::ask_for_picture};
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
    case StudioCommand::colors:
      view.look.colors = view.look.colors == PaletteRule::picked ? PaletteRule::popular : PaletteRule::picked;
      break;
    case StudioCommand::dither:
      view.look.dither = view.look.dither == Dither::ordered     ? Dither::diffusion
                         : view.look.dither == Dither::diffusion ? Dither::none
                                                                 : Dither::ordered;
      break;
    case StudioCommand::darker:
    case StudioCommand::brighter:
      view.brightness = Stepped(view.brightness, row->command == StudioCommand::brighter);
      break;
    case StudioCommand::less_contrast:
    case StudioCommand::more_contrast:
      view.contrast = Stepped(view.contrast, row->command == StudioCommand::more_contrast);
      break;
  }
  return {view};
}

StudioStep Click(StudioView view, const WindowClick& click, const StudioFonts& fonts) {
  if (view.page == StudioPage::original) {
    view.page = StudioPage::sheet;
    return {view};
  }
  if (view.page != StudioPage::sheet) return {view};
  const int width = ViewWidth(view), height = ViewHeight(view);
  const SheetGeometry sheet = PlanSheet(width, height, static_cast<int>(kModes.size()) + 1, fonts);
  const int tile = SheetTileAt(sheet, static_cast<int>(click.x * width), static_cast<int>(click.y * height));
  if (tile < 0) return {view};
  if (tile < static_cast<int>(kModes.size())) {
    view.mode = static_cast<size_t>(tile);
    view.page = StudioPage::screen;
  } else {
    view.page = StudioPage::original;
  }
  return {view};
}

}  // namespace

int ViewWidth(const StudioView& view) { return view.window_width > 0 ? view.window_width : kPreferredWindowSize.width; }

int ViewHeight(const StudioView& view) {
  return view.window_height > 0 ? view.window_height : kPreferredWindowSize.height;
}

StudioStep NextView(const StudioView& view, const WindowEvent& event, const StudioFonts& fonts) {
  if (const auto* press = std::get_if<WindowKeyPress>(&event)) {
    if (press->down) return KeyDown(view, *press);
    StudioView next = view;
    if (press->key == ' ') next.holding_original = false;
    return {next};
  }
  if (const auto* click = std::get_if<WindowClick>(&event)) return Click(view, *click, fonts);
  if (const auto* drop = std::get_if<WindowDrop>(&event)) {
    StudioView next = view;
    next.picture = next.pictures++;
    return {next, StudioAction::open_picture, drop->path};
  }
  if (const auto* resize = std::get_if<WindowResize>(&event)) {
    StudioView next = view;
    next.window_width = resize->width;
    next.window_height = resize->height;
    return {next};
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
  a_framed.scaling = b.scaling;
  a_framed.fullscreen = b.fullscreen;
  a_framed.message = b.message;
  return a_framed == b;
}

std::string LookShown(const StudioView& view) {
  std::string shown = view.look.colors == PaletteRule::picked ? "best palette" : "popular palette";
  shown += view.look.dither == Dither::ordered     ? ", ordered dither"
           : view.look.dither == Dither::diffusion ? ", diffusion"
                                                   : ", no dither";
  if (view.brightness != 100) shown += ", brightness " + std::to_string(view.brightness) + " %";
  if (view.contrast != 100) shown += ", contrast " + std::to_string(view.contrast) + " %";
  return shown;
}

}  // namespace retroview
