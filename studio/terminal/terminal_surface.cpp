#include "studio/terminal/terminal_surface.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_map>

#include "capture/kitty_graphics.h"
#include "capture/sixel.h"
#include "format/modes.h"
#include "format/utf8.h"
#include "frames/studio_frames.h"
#include "io/filled_text.h"
#include "io/shown_text.h"
#include "pc/host/monitor_colors.h"
#include "render/palette/nearest_rgb.h"
#include "render/palette/picked_palette.h"
#include "studio/terminal/terminal_text.h"

namespace retroview {
namespace {

// How long the rest of an escape sequence may take to come before what came
// is taken as it stands: a lone Esc, say. Terminals send a key's sequence at
// once; over a slow link it may come in pieces a little apart.
constexpr std::chrono::milliseconds kSequencePatience{50};

// How long the terminal may take to answer a question asked while the
// studio holds it.
constexpr std::chrono::milliseconds kAnswerPatience{500};

// The PC's scan codes of the extended keys the studio knows.
std::optional<KeyCode> ExtendedKey(uint8_t scan_code) {
  switch (scan_code) {
    case 0x48:
      return kKeyUp;
    case 0x50:
      return kKeyDown;
    case 0x4B:
      return kKeyLeft;
    case 0x4D:
      return kKeyRight;
    case 0x49:
      return kKeyPageUp;
    case 0x51:
      return kKeyPageDown;
    case 0x47:
      return kKeyHome;
    case 0x4F:
      return kKeyEnd;
    case 0x53:
      return kKeyDelete;
    case 0x85:
      return FunctionKey(11);
    case 0x86:
      return FunctionKey(12);
    default:
      if (scan_code >= 0x3B && scan_code <= 0x44) return FunctionKey(scan_code - 0x3B + 1);
      return std::nullopt;
  }
}

// A descriptor's terminal modes for the studio: each key as it is typed,
// unechoed, Ctrl+S and Ctrl+Q as keys; Ctrl+C and Ctrl+Z still signal, so
// that they end and stop the studio as they do any program.
termios KeyModeOf(termios modes) {
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Written as it goes, without waiting for signals: for giving the terminal
// back, which must not be cut short.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The text cut to `columns` characters, so that it never wraps onto a new line.
std::string FittedLine(const std::string& text, int columns) {
  Utf8Walk walk;
  int characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!walk.StartsCharacter(static_cast<uint8_t>(text[i]))) continue;
    if (characters++ == columns) return text.substr(0, i);
  }
  return text;
}

// How many reads of keys one pump makes at most: a terminal that sends
// without end must not hold the studio there.
constexpr int kReadsAPump = 16;

// What gives the user's terminal back: the kitty images deleted, the
// attributes reset, the cursor shown, the main screen again.
std::string GiveBackBytes(TerminalGraphics graphics) {
  std::string out;
  if (graphics == TerminalGraphics::kitty) out += "\x1b_Ga=d,d=A,q=2\x1b\\";
  out += "\x1b[0m\x1b[?25h\x1b[?1049l";
  return out;
}

// Copies what the run said into the memory file on descriptor 2 to
// `to`, from its start. Only calls safe in a signal handler.
void CopyHeldLines(int to) {
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(STDERR_FILENO, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      done += w;
    }
  }
}

// Where standard error is the terminal the studio draws on, its lines go
// to a file in memory until the terminal is given back, so that none is
// printed over the picture (the status line shows them meanwhile). Returns
// the run's own standard error, kept aside, or -1 where nothing is held.
int HoldStandardError(int terminal_fd) {
  struct stat err {
  }, terminal{};
  if (!isatty(STDERR_FILENO) || fstat(STDERR_FILENO, &err) != 0 || fstat(terminal_fd, &terminal) != 0 ||
      err.st_rdev != terminal.st_rdev)
    return -1;
  const int kept = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) return -1;
  const int lines = memfd_create("retroview-lines", MFD_CLOEXEC);
  if (lines < 0 || dup2(lines, STDERR_FILENO) < 0) {
    if (lines >= 0) close(lines);
    close(kept);
    return -1;
  }
  close(lines);
  return kept;
}

// The lines held, written where they were meant to go, and standard error
// as it was.
void ReleaseStandardError(int kept) {
  if (kept < 0) return;
  CopyHeldLines(kept);
  dup2(kept, STDERR_FILENO);
  close(kept);
}

// An abort (a fault the run cannot go on from) ends the process without
// unwinding, so no destructor gives the terminal back: the handler of
// SIGABRT does, from this record of what the surface holds. It is the one
// state of the process a signal handler reads, set only while a surface
// holds the terminal.
struct HeldForAbort {
  int in_fd = -1, out_fd = -1, held_stderr = -1;
  bool has_modes = false;
  termios modes{};
  char give_back[64] = {};
  size_t give_back_length = 0;
  struct sigaction before {};
};
HeldForAbort held_for_abort;
volatile sig_atomic_t held_for_abort_set = 0;

extern "C" void GiveBackOnAbort(int) {
  if (held_for_abort_set == 0) return;
  held_for_abort_set = 0;
  const HeldForAbort& held = held_for_abort;
  for (size_t done = 0; done < held.give_back_length;) {
    const ssize_t n = write(held.out_fd, held.give_back + done, held.give_back_length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (held.has_modes) tcsetattr(held.in_fd, TCSANOW, &held.modes);
  if (held.held_stderr >= 0) {
    CopyHeldLines(held.held_stderr);
    dup2(held.held_stderr, STDERR_FILENO);
  }
  // The default action again (SA_RESETHAND), the signal raised anew for it
  // once this returns: the process dies of SIGABRT, from abort() or kill.
  raise(SIGABRT);
}

void HoldTerminalForAbort(int in_fd, int out_fd, const std::optional<termios>& modes, int held_stderr,
                          const std::string& give_back) {
  held_for_abort_set = 0;
  HeldForAbort& held = held_for_abort;
  held.in_fd = in_fd;
  held.out_fd = out_fd;
  held.held_stderr = held_stderr;
  held.has_modes = modes.has_value();
  if (modes) held.modes = *modes;
  held.give_back_length = std::min(give_back.size(), sizeof held.give_back);
  std::memcpy(held.give_back, give_back.data(), held.give_back_length);
  struct sigaction on_abort {};
  on_abort.sa_handler = GiveBackOnAbort;
  on_abort.sa_flags = SA_RESETHAND;
  sigemptyset(&on_abort.sa_mask);
  sigaction(SIGABRT, &on_abort, &held.before);
  held_for_abort_set = 1;
}

void ReleaseTerminalForAbort() {
  if (held_for_abort_set == 0) return;
  held_for_abort_set = 0;
  sigaction(SIGABRT, &held_for_abort.before, nullptr);
}

}  // namespace

SentPicture PlaceForTerminal(const Canvas& picture, PixelArea area) {
  SentPicture sent;
  sent.placement = PlaceByIntegerRule(picture.width, picture.height, area.width, area.height);
  const PixelRect& rect = sent.placement.rect;
  if (rect.width <= 0 || rect.height <= 0) return sent;
  switch (sent.placement.kind) {
    case PlacementKind::blocks:
      sent.pixels = picture;
      sent.block = sent.placement.block;
      break;
    case PlacementKind::whole_rows:
      sent.block = {1, sent.placement.block.y};
      if (rect.width < picture.width) {
        // Fewer columns: each the average of those it covers, as a CRT's
        // spot would blur them.
        sent.pixels = MakeCanvas(rect.width, picture.height);
        AreaAverageInto(sent.pixels, picture, {0, 0, rect.width, picture.height});
      } else {
        // More: each screen column on one or the other whole number of
        // columns, the nearest, so that every colour stays as it is.
        sent.pixels = MakeCanvas(rect.width, picture.height);
        for (int x = 0; x < rect.width; ++x) {
          const int from = static_cast<int>((int64_t{2} * x + 1) * picture.width / (int64_t{2} * rect.width));
          for (int y = 0; y < picture.height; ++y) sent.pixels.at(x, y) = picture.at(from, y);
        }
      }
      break;
    case PlacementKind::shrunk:
      sent.block = {1, 1};
      sent.pixels = MakeCanvas(rect.width, rect.height);
      AreaAverageInto(sent.pixels, picture, {0, 0, rect.width, rect.height});
      break;
  }
  return sent;
}

std::optional<WindowKeyPress> StudioKeyOfTerminal(const KeyCodes& codes) {
  if (codes.first == 0) {
    if (!codes.second) return std::nullopt;
    const std::optional<KeyCode> key = ExtendedKey(*codes.second);
    if (!key) return std::nullopt;
    return WindowKeyPress{*key, 0, true};
  }
  switch (codes.first) {
    case 9:
      return WindowKeyPress{kKeyTab, 0, true};
    case 13:
    case 10:
      return WindowKeyPress{kKeyEnter, 0, true};
    case 27:
      return WindowKeyPress{kKeyEscape, 0, true};
    case 8:
    case 127:
      return WindowKeyPress{kKeyBackspace, 0, true};
    default:
      break;
  }
  const int c = codes.first;
  if (c >= 1 && c <= 26) return WindowKeyPress{'a' + c - 1, kModCtrl, true};
  if (c >= 'A' && c <= 'Z') return WindowKeyPress{c - 'A' + 'a', kModShift, true};
  if (c >= ' ' && c <= '~') return WindowKeyPress{c, 0, true};
  return std::nullopt;
}

IndexedCanvas IndexCanvas(const Canvas& canvas) {
  IndexedCanvas indexed;
  indexed.pixels.resize(canvas.rgb.size());
  IndexedImage& image = indexed.image;
  image.width = canvas.width;
  image.height = canvas.height;
  image.stride = static_cast<size_t>(canvas.width);
  std::unordered_map<uint32_t, uint8_t> number;
  bool few = true;
  for (const uint32_t color : canvas.rgb) {
    if (number.contains(color)) continue;
    if (number.size() == 256) {
      few = false;
      break;
    }
    const auto n = static_cast<uint8_t>(number.size());
    number.emplace(color, n);
    image.colors[n] = color;
  }
  if (!few) {
    ColorHistogram histogram;
    std::vector<uint8_t> row(static_cast<size_t>(canvas.width) * 3);
    for (int y = 0; y < canvas.height; ++y) {
      CanvasRowBytes(canvas, y, row.data());
      CountHistogramRow(histogram, row.data(), canvas.width);
    }
    const PickedPalette palette = PickPalette(histogram, PaletteSpace::dac, 256);
    const int entries = std::max(1, palette.size);
    image.colors = {};
    for (int i = 0; i < entries; ++i)
      image.colors[static_cast<size_t>(i)] = PickedColorRgb(palette, PaletteSpace::dac, i);
    number.clear();
    const std::span<const uint32_t> palette_colors(image.colors.data(), static_cast<size_t>(entries));
    for (const uint32_t color : canvas.rgb)
      if (!number.contains(color)) number.emplace(color, static_cast<uint8_t>(NearestRgbEntry(color, palette_colors)));
  }
  for (size_t i = 0; i < canvas.rgb.size(); ++i) indexed.pixels[i] = number.at(canvas.rgb[i]);
  image.pixels = indexed.pixels.data();
  return indexed;
}

TerminalSurface::TerminalSurface(int in_fd, int out_fd, const TerminalChoice& choice, const Interrupts& interrupts)
    : in_fd_(in_fd), out_fd_(out_fd), choice_(choice), interrupts_(interrupts), cell_(choice.cell) {
  ReadSize();
  if (cell_.width_px <= 0 || cell_.height_px <= 0) cell_ = kUsualCell;
  Take();
  if (choice_.graphics == TerminalGraphics::sixel) {
    // A sixel terminal may drop an image larger than it can hold (xterm:
    // 1000 x 1000 unless told more), leaving nothing in sight.
    const TerminalAnswers answers = AskTerminal(in_fd_, out_fd_, SixelSizeQuery(), kAnswerPatience);
    largest_image_ = {answers.sixel_width_px, answers.sixel_height_px};
  }
}

PixelArea TerminalSurface::Area() const {
  PixelArea area = FrameArea(cell_, columns_, rows_);
  if (largest_image_.width > 0) area.width = std::min(area.width, largest_image_.width);
  if (largest_image_.height > 0) area.height = std::min(area.height, largest_image_.height);
  return area;
}

TerminalSurface::~TerminalSurface() { GiveBack(); }

void TerminalSurface::Take() {
  std::optional<termios> saved;
  if (termios modes{}; tcgetattr(in_fd_, &modes) == 0) {
    saved = modes;
    const termios keys = KeyModeOf(modes);
    tcsetattr(in_fd_, TCSANOW, &keys);
  }
  saved_ = saved;
  held_stderr_ = HoldStandardError(out_fd_);
  HoldTerminalForAbort(in_fd_, out_fd_, saved, held_stderr_, GiveBackBytes(choice_.graphics));
  // The alternate screen, cleared, the cursor hidden; the user's own screen
  // stays as it was underneath.
  WriteAll(out_fd_, "\x1b[?1049h\x1b[?25l\x1b[2J");
}

void TerminalSurface::GiveBack() {
  ReleaseTerminalForAbort();
  WriteAll(out_fd_, GiveBackBytes(choice_.graphics));
  if (saved_) tcsetattr(in_fd_, TCSANOW, &*saved_);
  saved_.reset();
  ReleaseStandardError(held_stderr_);
  held_stderr_ = -1;
}

TerminalHold TerminalSurface::Hold() {
  return {[this] { GiveBack(); },
          [this] {
            Take();
            // The shell may have drawn over the alternate screen meanwhile.
            if (!last_image_.empty()) {
              WriteAll(out_fd_, "\x1b[H");
              SendImage();
            }
            DrawStatus();
          }};
}

void TerminalSurface::ReadSize() {
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
  columns_ = size.ws_col;
  rows_ = size.ws_row;
  // Some terminals tell their pixels here too.
  if ((cell_.width_px <= 0 || cell_.height_px <= 0) && size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row)
    cell_ = {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

void TerminalSurface::ReadKeys() {
  const auto now = std::chrono::steady_clock::now();
  // A terminal that sends without end must not hold the studio here.
  for (int reads = 0; reads < kReadsAPump; ++reads) {
    char buffer[256];
    const ssize_t n = read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (pending_.empty()) pending_since_ = now;
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

bool TerminalSurface::Write(std::string_view bytes, bool keys_cut_short) {
  while (!bytes.empty() && lost_.empty()) {
    std::array<pollfd, 3> ready{};
    nfds_t watched = 0;
    ready[watched++] = {out_fd_, POLLOUT, 0};
    if (keys_cut_short) ready[watched++] = {in_fd_, POLLIN, 0};
    if (interrupts_.signal_fd >= 0) ready[watched++] = {interrupts_.signal_fd, POLLIN, 0};
    if (poll(ready.data(), watched, -1) < 0) {
      if (errno == EINTR) continue;
      lost_ = std::strerror(errno);
      return false;
    }
    if (interrupts_.signal_fd >= 0 && (ready[watched - 1].revents & POLLIN) != 0) {
      ActOnPendingSignals(interrupts_, Hold());
      continue;
    }
    if (keys_cut_short && (ready[1].revents & POLLIN) != 0) {
      // A key while a large image is on its way: it is answered first (q
      // ends at once), the image sent again after.
      ReadKeys();
      return false;
    }
    if (ready[0].revents == 0) continue;
    const ssize_t n = write(out_fd_, bytes.data(), std::min<size_t>(bytes.size(), 65536));
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      lost_ = n < 0 ? std::strerror(errno) : "it takes no more output";
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return lost_.empty();
}

void TerminalSurface::SendImage() {
  image_cut_short_ = !Write(last_image_, true) && lost_.empty();
  // The image's escape ended where it was cut, so that the terminal reads
  // what follows as text and commands again.
  if (image_cut_short_)
    Write(choice_.graphics == TerminalGraphics::kitty ? "\x1b\\\x1b_Gm=0;\x1b\\\x1b_Ga=d,d=A,q=2\x1b\\" : "\x1b\\");
}

void TerminalSurface::Draw(std::string image, PixelArea size) {
  std::string out;
  if (choice_.graphics == TerminalGraphics::kitty) out += "\x1b_Ga=d,d=A,q=2\x1b\\";
  // A sixel image leaves what lies beside it; a smaller one than before
  // would leave part of the last in sight.
  if (size != last_size_) out += "\x1b[2J";
  out += "\x1b[H";
  last_image_ = std::move(image);
  last_size_ = size;
  Write(out);
  SendImage();
  DrawStatus();
}

void TerminalSurface::DrawText(const std::string& text) {
  // A frame of text where pictures or other text lay: the screen cleared.
  last_image_ = "\x1b[2J";
  last_image_.append(text);
  last_size_ = {};
  Write("\x1b[H");
  SendImage();
  DrawStatus();
}

void TerminalSurface::SayNoPictures() {
  std::string said = "\x1b[1;1HThis terminal draws no pictures: the text modes show here as text.\x1b[2;1H(Their keys:";
  for (const ModeFacts& mode : kModes)
    if (mode.road == Road::text) said.append(" ").append(1, mode.studio_key);
  said.append("; q ends.)");
  DrawText(said);
}

void TerminalSurface::ShowScreen(const VideoAdapter& screen, MonitorTint tint) {
  if (choice_.graphics == TerminalGraphics::none) {
    const std::string text = TextScreenForTerminal(screen, columns_, rows_ - 1);
    if (text.empty()) return SayNoPictures();
    return DrawText(text);
  }
  ShowPicture(ScreenColors(screen, tint));
}

void TerminalSurface::ShowPicture(const Canvas& picture) {
  if (choice_.graphics == TerminalGraphics::none) return SayNoPictures();
  if (picture.width <= 0 || picture.height <= 0) return;
  try {
    const SentPicture sent = PlaceForTerminal(picture, Area());
    if (sent.pixels.width > 0) Send(sent.pixels, sent.block);
  } catch (const std::bad_alloc&) {
    SayShortOfMemory();
  }
}

// Made at the frame's own size: sent pixel for pixel, as much as the area
// holds.
void TerminalSurface::ShowWhole(const Canvas& frame) {
  if (choice_.graphics == TerminalGraphics::none) return SayNoPictures();
  const PixelArea area = Area();
  if (frame.width <= 0 || frame.height <= 0 || area.width <= 0 || area.height <= 0) return;
  try {
    if (frame.width <= area.width && frame.height <= area.height) return Send(frame, {1, 1});
    Canvas cut = MakeCanvas(std::min(frame.width, area.width), std::min(frame.height, area.height));
    for (int y = 0; y < cut.height; ++y)
      for (int x = 0; x < cut.width; ++x) cut.at(x, y) = frame.at(x, y);
    Send(cut, {1, 1});
  } catch (const std::bad_alloc&) {
    SayShortOfMemory();
  }
}

void TerminalSurface::Send(const Canvas& pixels, BlockFactors block) {
  std::string image;
  if (choice_.graphics == TerminalGraphics::kitty) {
    image = KittyRgb(pixels.rgb.data(), pixels.width, pixels.height, static_cast<size_t>(pixels.width), block,
                     KittyLayer::under_text);
  } else {
    const IndexedCanvas indexed = IndexCanvas(pixels);
    image = SixelImage(indexed.image, block);
  }
  Draw(std::move(image), {pixels.width * block.x, pixels.height * block.y});
}

// Bounded as the area is, this is a machine short of memory: the last
// picture stays, and the line says why no new one came.
void TerminalSurface::SayShortOfMemory() {
  message_ = "not enough memory to draw the picture for the terminal";
  DrawStatus();
}

void TerminalSurface::SetTitle(const std::string& title) {
  title_ = title;
  if (message_.empty()) DrawStatus();
}

void TerminalSurface::SetMessage(const std::string& message, const StudioFonts&, int) {
  message_ = message;
  DrawStatus();
}

// The title on the last line, cut to it; a message in reverse video on as
// many lines as it needs, from the last one up, over the picture (a kitty
// picture lies under them), never cut but where the terminal has fewer
// lines. The lines a longer message took before are cleared and the
// picture drawn there again.
void TerminalSurface::DrawStatus() {
  std::vector<std::string> lines;
  if (message_.empty())
    lines = {FittedLine(ShownText(title_), columns_ - 1)};
  else
    lines = WrappedLines(ShownText(message_), static_cast<size_t>(std::max(columns_ - 1, 1)), TextUnits::utf8);
  if (lines.empty()) lines.emplace_back();
  if (lines.size() > static_cast<size_t>(std::max(rows_, 1))) lines.resize(static_cast<size_t>(std::max(rows_, 1)));
  const int rows = static_cast<int>(lines.size());
  const auto go_to_row = [](int row) { return "\x1b[" + std::to_string(row) + ";1H\x1b[0m\x1b[2K"; };
  if (status_rows_ > rows) {
    std::string cleared;
    for (int row = rows_ - status_rows_ + 1; row <= rows_ - rows; ++row) cleared += go_to_row(std::max(row, 1));
    Write(cleared);
    // Sixel pictures and text lie under the lines cleared: drawn again.
    if (choice_.graphics != TerminalGraphics::kitty && !last_image_.empty()) {
      Write("\x1b[H");
      SendImage();
    }
  }
  std::string out;
  for (int i = 0; i < rows; ++i) {
    out += go_to_row(rows_ - rows + 1 + i);
    if (!message_.empty()) out += "\x1b[7m";
    out += lines[static_cast<size_t>(i)];
    out += "\x1b[0m";
  }
  Write(out);
  status_rows_ = rows;
}

WindowInput TerminalSurface::Pump() {
  WindowInput input;
  if (!lost_.empty()) {
    input.lost = lost_;
    return input;
  }
  if (pollfd hung{in_fd_, POLLIN, 0}; poll(&hung, 1, 0) > 0 && (hung.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    input.lost = "it hung up";
    return input;
  }
  const PixelArea before = Area();
  ReadSize();
  if (Area() != before) input.events.emplace_back(WindowResize{Area().width, Area().height});
  ReadKeys();
  const auto now = std::chrono::steady_clock::now();
  while (!pending_.empty()) {
    const bool more_may_follow = now - pending_since_ < kSequencePatience;
    const std::optional<DecodedKey> decoded = DecodeTerminalKey(pending_, more_may_follow);
    if (!decoded) break;
    pending_.erase(0, std::max<size_t>(decoded->length, 1));
    pending_since_ = now;
    const std::optional<WindowKeyPress> press = StudioKeyOfTerminal(decoded->codes);
    if (!press) continue;
    if (space_held_) {
      // The original shown since the last Space goes with this key.
      input.events.emplace_back(WindowKeyPress{' ', 0, false});
      space_held_ = false;
      if (press->key == ' ') continue;
    }
    if (press->key == ' ') space_held_ = true;
    input.events.emplace_back(*press);
  }
  // An image cut short by keys that changed nothing is sent again whole.
  if (image_cut_short_ && input.events.empty() && pending_.empty()) {
    Write("\x1b[H");
    SendImage();
    DrawStatus();
  }
  return input;
}

}  // namespace retroview
