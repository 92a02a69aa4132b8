// The page's core: the show layer's picture, fitted once, its screen cache,
// sheet and screen files, as the studio has them, called by the page's
// worker. One picture at a time lives in a Session; the
// page ends the whole worker for the next picture, so that the memory the
// last one took goes back to the browser (WebAssembly memory only grows).
//
// Everything crosses as plain numbers and byte buffers: the worker copies a
// picture in, calls, and copies the result out of `Session::out`.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
// Built natively too, by the benchmark that sets the core's speed in the
// browser beside its speed here.
#define EMSCRIPTEN_KEEPALIVE
#endif

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crt/crt_tube.h"
#include "format/loupe.h"
#include "format/modes.h"
#include "format/picture_formats.h"
#include "format/picture_kinds.h"
#include "format/screens.h"
#include "frames/studio_frames.h"
#include "pc/host/crt_screen.h"
#include "pc/host/window_scaling.h"
#include "picture/picture.h"
#include "picture/sample_math.h"
#include "picture/stored_facts.h"
#include "show/export_screen.h"
#include "show/output_name.h"
#include "show/picture_frames.h"
#include "show/request.h"
#include "show/screen_cache.h"
#include "studio/studio_keys.h"

namespace retroview {
namespace {

struct Session {
  std::string name;
  std::vector<uint8_t> bytes;           // the picture as handed in, until it is first shown
  std::vector<LoadedPicture> pictures;  // the one picture, once looked at
  std::optional<ScreenCache> cache;
  // The command line's look unless the page chooses: the page shows what
  // `retroview -o` writes.
  PictureLook look = kUsualLook;
  Adjustments adjustments;  // the page's brightness and contrast
  // What the browser's decoding dropped (rv_set_stored_facts); none for a
  // file the core reads itself.
  std::vector<uint32_t> stored_color_numbers;
  std::optional<PictureSize> stored_pixel_shape;
  MonitorTint tint = MonitorTint::white;  // the lit colour of the two-colour modes, as the window's M steps it
  std::vector<uint8_t> out;               // what the last call gives back
  std::string text;                       // its message
  std::optional<StudioFonts> fonts;
  CrtTube tube;  // the screens through their monitors, as the window's K shows them
  std::vector<uint32_t> tube_frame;

  const StudioFonts& Fonts() {
    if (!fonts) fonts = LoadStudioFonts();
    return *fonts;
  }
};

// The picture looked at and fitted to every screen in one reading, as the
// batch does, the first time a screen is asked for; its bytes are then let
// go. The browser decodes its pictures at their full size, so the core never
// shrinks them while decoding either: the screens are the command line's
// with --full-decoding (which only a large JPEG would tell apart). The
// screens of every look are kept for coming back to it.
ScreenCache& CacheOf(Session& session) {
  if (!session.cache) {
    LoadedPicture picture;
    picture.argument = picture.name = session.name.empty() ? "picture" : session.name;
    picture.treatment.full_decoding = true;
    picture.treatment.adjustments = session.adjustments;
    picture.treatment.stored_pixel_shape = session.stored_pixel_shape;
    std::vector<const ScreenFacts*> screens;
    for (const ScreenFacts& screen : kScreens) screens.push_back(&screen);
    if (const Result<Done> loaded = LoadPictureBytes(picture, std::move(session.bytes)); !loaded) {
      picture.load_failure = loaded.why();
    } else {
      // Pixels the browser decoded carry no colour numbers: the file's own.
      if (session.stored_pixel_shape) picture.color_numbers = session.stored_color_numbers;
      if (const Result<Done> fitted = PrepareScreens(picture, screens); !fitted)
        picture.load_failure = fitted.why();
      else if (picture.fitted.size() == kScreens.size())
        picture.bytes = nullptr;
    }
    session.bytes = {};
    session.bytes.shrink_to_fit();
    session.pictures.clear();
    session.pictures.push_back(std::move(picture));
    ShowRequest request;
    request.look = session.look;
    request.treatment = session.pictures.front().treatment;
    session.cache.emplace(session.pictures, request, Interrupts{}, 0, 1);
  }
  session.cache->SetLook(session.look, true);
  return *session.cache;
}

const DrawnScreen& Drawn(Session& session, const ModeFacts& mode) { return CacheOf(session).Screen(0, mode); }

void PutRgba(std::vector<uint8_t>& out, uint32_t rgb) {
  out.push_back(static_cast<uint8_t>(rgb >> 16));
  out.push_back(static_cast<uint8_t>(rgb >> 8));
  out.push_back(static_cast<uint8_t>(rgb));
  out.push_back(255);
}

void CanvasToOut(Session& session, const Canvas& canvas) {
  session.out.clear();
  session.out.reserve(canvas.rgb.size() * 4);
  for (const uint32_t rgb : canvas.rgb) PutRgba(session.out, rgb);
}

// All modes side by side, with the original, as the studio's sheet shows
// them at that size.
Canvas SheetCanvas(Session& session, int width, int height) {
  return SheetOfPicture(CacheOf(session), 0, session.tint, session.Fonts(), width, height);
}

// A new picture: nothing of the last one's screens stays.
void Forget(Session& session) {
  session.cache.reset();
  session.pictures.clear();
}

const ModeFacts* ModeAt(int index) {
  return index >= 0 && static_cast<size_t>(index) < kModes.size() ? &kModes[static_cast<size_t>(index)] : nullptr;
}

// The studio's commands the page has: not the whole-number scaling (the
// page always scales sharply), the end (a page is closed as a page) nor
// the animation's (the page shows a GIF's first frame), nor the copy (the
// page has no clipboard program to hand a picture to), nor scrolling
// (the page fits tall text art whole).
bool OnThePage(StudioCommand command) {
  switch (command) {
    case StudioCommand::scaling:
    case StudioCommand::quit:
    case StudioCommand::pause:
    case StudioCommand::previous_frame:
    case StudioCommand::next_frame:
    case StudioCommand::copy:
    case StudioCommand::line_up:
    case StudioCommand::line_down:
    case StudioCommand::art_top:
    case StudioCommand::art_end:
      return false;
    default:
      return true;
  }
}

MonitorTint TintOf(int tint) {
  return tint == 1 ? MonitorTint::amber : tint == 2 ? MonitorTint::green : MonitorTint::white;
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace
}  // namespace retroview

using retroview::Session;

extern "C" {

// The modes as the page lists them, in the table's order with their keys, and
// the one it opens in.
EMSCRIPTEN_KEEPALIVE const char* rv_modes_json() {
  using namespace retroview;
  static const std::string json = [] {
    std::string text = "{\"first\":" + std::to_string(IndexOfMode(*RichestModeOf(AdapterKind::vga))) + ",\"modes\":[";
    for (const ModeFacts& mode : kModes) {
      const ScreenFacts& screen = FactsOf(mode.screen);
      if (&mode != kModes.data()) text += ",";
      text += "{\"key\":" + JsonString(std::string(1, mode.studio_key)) + ",\"name\":" + JsonString(mode.name) +
              ",\"adapter\":" + JsonString(screen.adapter) + ",\"width\":" + std::to_string(screen.width_px) +
              ",\"height\":" + std::to_string(screen.height_px) + ",\"looks\":" + JsonString(mode.looks) + "}";
    }
    return text + "]}";
  }();
  return json.c_str();
}

// What a file's first bytes (up to 128) say it is, for a file of `size`
// bytes: the page has the browser decode the kinds it reads itself.
EMSCRIPTEN_KEEPALIVE const char* rv_kind(const uint8_t* first, size_t count, double size) {
  using namespace retroview;
  const PictureFormat& format =
      FormatOf(PictureKindOf(std::span<const uint8_t>(first, count), static_cast<uint64_t>(size)));
  // A MIME type of the table is a whole literal, its end the string's.
  return format.browser_decodes ? format.mime_types.front().data() : "";
}

EMSCRIPTEN_KEEPALIVE Session* rv_session_new() { return new Session; }
EMSCRIPTEN_KEEPALIVE void rv_session_delete(Session* session) { delete session; }

EMSCRIPTEN_KEEPALIVE uint8_t* rv_alloc(size_t size) { return new uint8_t[size]; }
EMSCRIPTEN_KEEPALIVE void rv_free(uint8_t* bytes) { delete[] bytes; }

// The palette rule (0 picked for the picture, 1 the dialogue's most
// frequent colours) and the dither (0 ordered, 1 diffusion, 2 none) of the
// screens drawn from now on; those drawn before are kept for coming back.
// The monitor's tint (0 white, 1 amber, 2 green) only colours what is shown.
EMSCRIPTEN_KEEPALIVE void rv_set_look(Session* session, int colors, int dither, int tint) {
  using namespace retroview;
  session->look.colors = colors == 1 ? PaletteRule::popular : PaletteRule::picked;
  session->look.dither = dither == 1 ? Dither::diffusion : dither == 2 ? Dither::none : Dither::ordered;
  session->tint = TintOf(tint);
}

// Brightness and contrast in percent (100: as it is) of the picture fitted
// from now on: set before its first screen, as the page opens the picture
// anew for them.
EMSCRIPTEN_KEEPALIVE void rv_set_adjustments(Session* session, int brightness, int contrast) {
  session->adjustments.brightness = brightness;
  session->adjustments.contrast = contrast;
}

EMSCRIPTEN_KEEPALIVE void rv_set_name(Session* session, const char* name) { session->name = name; }

// The file's bytes as they are: RGB files and PPM/PGM are read by the core.
EMSCRIPTEN_KEEPALIVE void rv_set_file(Session* session, const uint8_t* bytes, size_t size) {
  Forget(*session);
  session->stored_color_numbers.clear();
  session->stored_pixel_shape.reset();
  session->bytes.assign(bytes, bytes + size);
}

// What the file the browser decodes says beside its pixels (an indexed
// picture's colour numbers, the pixels' shape), which its decoded pixels no
// longer carry: given once those have been handed in.
EMSCRIPTEN_KEEPALIVE void rv_set_stored_facts(Session* session, const uint8_t* bytes, size_t size) {
  using namespace retroview;
  const StoredFacts facts = StoredFactsOf(std::span<const uint8_t>(bytes, size));
  session->stored_color_numbers = facts.color_numbers;
  session->stored_pixel_shape = facts.pixel_shape;
}

// A picture the browser decoded (PNG, JPEG), straight RGBA, handed in a few
// rows at a time so that the whole RGBA never sits in this memory beside the
// picture. It is composited over black as the core's own PNG reader does,
// and read as a binary PPM.
EMSCRIPTEN_KEEPALIVE void rv_begin_rgba(Session* session, int width, int height) {
  Forget(*session);
  session->stored_color_numbers.clear();
  session->stored_pixel_shape.reset();
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  session->bytes.assign(header.begin(), header.end());
  session->bytes.reserve(header.size() + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
}

EMSCRIPTEN_KEEPALIVE void rv_add_rgba(Session* session, const uint8_t* rgba, size_t pixels) {
  using namespace retroview;
  std::vector<uint8_t>& bytes = session->bytes;
  for (size_t i = 0; i < pixels; ++i, rgba += 4)
    for (int c = 0; c < 3; ++c) bytes.push_back(rgba[3] == 255 ? rgba[c] : CompositeOverBlack(rgba[c], rgba[3], 255));
}

// Draws the mode (cached); 1 when drawn, else 0 with the reason in rv_text.
// The screen's RGBA is then in rv_out, rv_width x rv_height.
EMSCRIPTEN_KEEPALIVE int rv_screen(Session* session, int mode_index, int* size) {
  using namespace retroview;
  const ModeFacts* mode = ModeAt(mode_index);
  if (mode == nullptr) return 0;
  const DrawnScreen& drawn = Drawn(*session, *mode);
  if (!drawn.screen) {
    session->text = drawn.failure;
    return 0;
  }
  const Canvas canvas = ScreenColors(*drawn.screen, session->tint);
  CanvasToOut(*session, canvas);
  size[0] = canvas.width;
  size[1] = canvas.height;
  return 1;
}

// The picture as the mode's road was given it, on the screen's pixels.
EMSCRIPTEN_KEEPALIVE int rv_original(Session* session, int mode_index, int* size) {
  using namespace retroview;
  const ModeFacts* mode = ModeAt(mode_index);
  if (mode == nullptr || Drawn(*session, *mode).screen == std::nullopt) return 0;
  const Result<Canvas> canvas = OriginalOf(session->pictures.front(), mode->screen);
  if (!canvas) return 0;
  CanvasToOut(*session, *canvas);
  size[0] = canvas->width;
  size[1] = canvas->height;
  return 1;
}

// All modes side by side, with the original, as the studio's Tab shows
// them, made for a view of `width` x `height` and shown pixel for pixel.
EMSCRIPTEN_KEEPALIVE int rv_sheet(Session* session, int width, int height) {
  CanvasToOut(*session, retroview::SheetCanvas(*session, width, height));
  return 1;
}

// The studio's key help, the keys the page has, over what the view of
// `width` x `height` shows: the sheet (`mode_index` -1) or the mode's screen
// at 4:3, as the window shows it.
EMSCRIPTEN_KEEPALIVE int rv_key_help(Session* session, int width, int height, int mode_index) {
  using namespace retroview;
  Canvas canvas;
  if (mode_index < 0) {
    canvas = SheetCanvas(*session, width, height);
  } else {
    const ModeFacts* mode = ModeAt(mode_index);
    if (mode == nullptr) return 0;
    const DrawnScreen& drawn = Drawn(*session, *mode);
    canvas = drawn.screen
                 ? ScreenCanvas(*drawn.screen, session->tint, width, height)
                 : MessageCanvas({"cannot show " + session->name, drawn.failure}, session->Fonts(), width, height);
  }
  DrawKeyHelp(canvas, session->Fonts(), KeyHelpLines(OnThePage));
  CanvasToOut(*session, canvas);
  return 1;
}

// The key help's lines, one a line, for what reads the page rather than
// looks at it.
EMSCRIPTEN_KEEPALIVE const char* rv_key_help_text() {
  using namespace retroview;
  static const std::string text = [] {
    std::string lines;
    for (const std::string& line : KeyHelpLines(OnThePage)) lines.append(line).append("\n");
    return lines;
  }();
  return text.c_str();
}

// The tile at a point of a sheet of `width` x `height`: a mode's index, the
// number of modes for the original, or -1.
EMSCRIPTEN_KEEPALIVE int rv_sheet_tile_at(Session* session, int width, int height, int x, int y) {
  using namespace retroview;
  const SheetGeometry sheet = PlanSheet(width, height, static_cast<int>(kModes.size() + 1), session->Fonts());
  return SheetTileAt(sheet, x, y);
}

// The screen as the studio saves it: 0 the indexed PNG in --scale's blocks,
// 1 PCX as the batch writes it. The bytes in
// rv_out and the file's name in rv_text; 0 with the reason in rv_text when
// it cannot be.
EMSCRIPTEN_KEEPALIVE int rv_export(Session* session, int mode_index, int format) {
  using namespace retroview;
  const ModeFacts* mode = ModeAt(mode_index);
  if (mode == nullptr) return 0;
  const DrawnScreen& drawn = Drawn(*session, *mode);
  if (!drawn.screen) {
    session->text = drawn.failure;
    return 0;
  }
  Result<std::vector<ExportFile>> files =
      ExportScreen(*drawn.screen, format == 1 ? ExportFormat::pcx : ExportFormat::png, format == 1 ? 0 : kSavedScale,
                   {}, "", MonitorTint::white);
  if (!files) {
    session->text = files.why();
    return 0;
  }
  session->out = std::move(files->front().bytes);
  session->text = ScreenFileName(OutputNameOf(session->name), *mode, files->front().suffix);
  return 1;
}

// The window's sharp scaling of a screen into the 4:3 rectangle of an area:
// x, y, width, height of the rectangle, the two whole factors, and whether
// the last step smooths.
EMSCRIPTEN_KEEPALIVE void rv_plan(int screen_width, int screen_height, int area_width, int area_height,
                                  int max_texture_px, int* plan) {
  using namespace retroview;
  const PixelRect rect = FitFourByThree(area_width, area_height);
  const SharpScale scale = PlanSharpScale(screen_width, screen_height, rect.width, rect.height, max_texture_px);
  const int values[] = {rect.x, rect.y, rect.width, rect.height, scale.factor_x, scale.factor_y, scale.smooth ? 1 : 0};
  for (int i = 0; i < 7; ++i) plan[i] = values[i];
}

// The loupe as the studio's Z shows it (format/loupe.h): a `screen_width` x
// `screen_height` screen in a view of `area_width` x `area_height` at
// `level`, the screen's point (`centre_x`, `centre_y`) at the view's centre,
// then moved by `dx`, `dy` view pixels as a drag moves it. In `out`: the
// block's width and height, the enlarged screen's x, y, width and height on
// the view, and the centre it keeps.
EMSCRIPTEN_KEEPALIVE void rv_loupe(int screen_width, int screen_height, int area_width, int area_height, int level,
                                   double centre_x, double centre_y, int dx, int dy, double* out) {
  using namespace retroview;
  LoupePlacement placed = PlaceLoupe(screen_width, screen_height, area_width, area_height, level, {centre_x, centre_y});
  if (dx != 0 || dy != 0)
    placed = PlaceLoupe(screen_width, screen_height, area_width, area_height, level, DragLoupe(placed, dx, dy));
  const double values[] = {
      double(placed.block.x),    double(placed.block.y),     double(placed.rect.x), double(placed.rect.y),
      double(placed.rect.width), double(placed.rect.height), placed.centre.x,       placed.centre.y};
  for (int i = 0; i < 8; ++i) out[i] = values[i];
}

// Z: the loupe's next level (1, 2, 4, then 0 for off) from `level`, and in
// `out` its centre: about the view's pixel (`x`, `y`) where the pointer is
// (x < 0: none), the whole screen lying at `shown_*` on the view now, else
// about the centre (`centre_x`, `centre_y`).
EMSCRIPTEN_KEEPALIVE int rv_loupe_zoom(int level, double centre_x, double centre_y, int shown_x, int shown_y,
                                       int shown_width, int shown_height, int x, int y, int screen_width,
                                       int screen_height, int area_width, int area_height, double* out) {
  using namespace retroview;
  const LoupeZoom zoom = ZoomLoupe(level, {centre_x, centre_y}, {shown_x, shown_y, shown_width, shown_height}, x, y,
                                   screen_width, screen_height, area_width, area_height);
  out[0] = zoom.centre.x;
  out[1] = zoom.centre.y;
  return zoom.level;
}

// The mode's screen through its monitor, as the window's K shows it, at
// `now_ms` on the page's clock, `width` x `height`, on the tube that
// showed the screens before it (so that the phosphor's afterglow of the
// last one fades under it): its RGBA in rv_out. 2 while the afterglow still
// shows (the page draws again at the next frame), 1 when the picture is
// still, 0 with the reason in rv_text.
EMSCRIPTEN_KEEPALIVE int rv_crt(Session* session, int mode_index, int width, int height, double now_ms) {
  using namespace retroview;
  const ModeFacts* mode = ModeAt(mode_index);
  if (mode == nullptr || width <= 0 || height <= 0) return 0;
  const DrawnScreen& drawn = Drawn(*session, *mode);
  if (!drawn.screen) {
    session->text = drawn.failure;
    return 0;
  }
  const std::array<uint32_t, 256> colors = MonitorColors(*drawn.screen, session->tint);
  PutOnTube(session->tube, CrtMonitorOfAdapter(*drawn.screen, session->tint), CrtScreenOf(*drawn.screen, colors),
            now_ms);
  std::vector<uint32_t>& frame = session->tube_frame;
  frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  DrawTube(session->tube, width, height, false, now_ms, frame.data(), 1);
  session->out.resize(frame.size() * 4);
  uint8_t* rgba = session->out.data();
  for (const uint32_t rgb : frame) {
    *rgba++ = static_cast<uint8_t>(rgb >> 16);
    *rgba++ = static_cast<uint8_t>(rgb >> 8);
    *rgba++ = static_cast<uint8_t>(rgb);
    *rgba++ = 255;
  }
  return TubeFading(session->tube, now_ms) ? 2 : 1;
}

// The page shows the screens' own pixels again: the tube is dark.
EMSCRIPTEN_KEEPALIVE void rv_crt_clear(Session* session) { retroview::ClearTube(session->tube); }

EMSCRIPTEN_KEEPALIVE const uint8_t* rv_out(Session* session) { return session->out.data(); }
EMSCRIPTEN_KEEPALIVE size_t rv_out_size(Session* session) { return session->out.size(); }
EMSCRIPTEN_KEEPALIVE void rv_out_release(Session* session) {
  session->out = {};
  session->out.shrink_to_fit();
}
EMSCRIPTEN_KEEPALIVE const char* rv_text(Session* session) { return session->text.c_str(); }

}  // extern "C"
