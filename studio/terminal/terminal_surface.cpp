#include "studio/terminal/terminal_surface.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "capture/kitty_graphics.h"
#include "capture/sixel.h"
#include "format/utf8.h"
#include "io/shown_text.h"
#include "pc/host/monitor_colors.h"
#include "pc/host/window_scaling.h"
#include "render/palette/picked_palette.h"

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

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (const int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

}  // namespace

BlockFactors TerminalBlocks(int width, int height, PixelArea area) {
  const IntegerScale plan = PlanIntegerScale(width, height, area.width, area.height);
  if (plan.whole_columns && plan.block.x > 0) return plan.block;
  // No blocks within 3 % of 4:3 fit: the nearest 4:3 of those that fit,
  // the larger on a tie.
  const int fit_x = std::max(1, width > 0 ? area.width / width : 1);
  const int fit_y = std::max(1, height > 0 ? area.height / height : 1);
  BlockFactors best{1, 1};
  for (int y = 1; y <= fit_y; ++y)
    for (int x = 1; x <= fit_x; ++x) {
      const BlockFactors candidate{x, y};
      if (NearerFourByThree(width, height, candidate, best) ||
          (!NearerFourByThree(width, height, best, candidate) && x * y > best.x * best.y))
        best = candidate;
    }
  return best;
}

PlacedPicture PlaceInArea(int width, int height, PixelArea area) {
  PlacedPicture placed;
  placed.block = TerminalBlocks(width, height, area);
  placed.width = std::clamp(area.width / placed.block.x, 1, width);
  placed.height = std::clamp(area.height / placed.block.y, 1, height);
  placed.cut = placed.width < width || placed.height < height;
  return placed;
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
    for (const uint32_t color : canvas.rgb) {
      if (number.contains(color)) continue;
      int best = 0;
      for (int i = 1; i < entries; ++i)
        if (SquaredDistance(color, image.colors[static_cast<size_t>(i)]) <
            SquaredDistance(color, image.colors[static_cast<size_t>(best)]))
          best = i;
      number.emplace(color, static_cast<uint8_t>(best));
    }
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
  if (termios modes{}; tcgetattr(in_fd_, &modes) == 0) {
    saved_ = modes;
    const termios keys = KeyModeOf(modes);
    tcsetattr(in_fd_, TCSANOW, &keys);
  }
  // The alternate screen, cleared, the cursor hidden; the user's own screen
  // stays as it was underneath.
  WriteAll(out_fd_, "\x1b[?1049h\x1b[?25l\x1b[2J");
}

void TerminalSurface::GiveBack() {
  std::string out;
  if (choice_.graphics == TerminalGraphics::kitty) out += "\x1b_Ga=d,d=A,q=2\x1b\\";
  out += "\x1b[0m\x1b[?25h\x1b[?1049l";
  WriteAll(out_fd_, out);
  if (saved_) tcsetattr(in_fd_, TCSANOW, &*saved_);
  saved_.reset();
}

TerminalHold TerminalSurface::Hold() {
  return {[this] { GiveBack(); },
          [this] {
            Take();
            // The shell may have drawn over the alternate screen meanwhile.
            if (!last_image_.empty()) WriteAll(out_fd_, "\x1b[H" + last_image_);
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

void TerminalSurface::Write(std::string_view bytes) {
  while (!bytes.empty() && lost_.empty()) {
    if (!WaitUntilReady(out_fd_, POLLOUT, interrupts_.signal_fd)) {
      ActOnPendingSignals(interrupts_, Hold());
      continue;
    }
    const ssize_t n = write(out_fd_, bytes.data(), std::min<size_t>(bytes.size(), 65536));
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      lost_ = n < 0 ? std::strerror(errno) : "it takes no more output";
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void TerminalSurface::Draw(std::string image, const PlacedPicture& placed) {
  const PixelArea size{placed.width * placed.block.x, placed.height * placed.block.y};
  std::string out;
  if (choice_.graphics == TerminalGraphics::kitty) out += "\x1b_Ga=d,d=A,q=2\x1b\\";
  // A sixel image leaves what lies beside it; a smaller one than before
  // would leave part of the last in sight.
  if (size != last_size_) out += "\x1b[2J";
  out += "\x1b[H";
  last_image_ = std::move(image);
  last_size_ = size;
  cut_ = placed.cut;
  Write(out);
  Write(last_image_);
  DrawStatus();
}

void TerminalSurface::ShowScreen(const VideoAdapter& screen, MonitorTint tint) {
  IndexedImage image = ImageOfScreen(screen);
  image.colors = MonitorColors(screen, tint);
  const PlacedPicture placed = PlaceInArea(image.width, image.height, Area());
  image.width = placed.width;
  image.height = placed.height;
  Draw(choice_.graphics == TerminalGraphics::kitty ? KittyImage(image, placed.block) : SixelImage(image, placed.block),
       placed);
}

void TerminalSurface::ShowPicture(const Canvas& picture) {
  if (picture.width <= 0 || picture.height <= 0) return;
  const PlacedPicture placed = PlaceInArea(picture.width, picture.height, Area());
  std::string image;
  if (choice_.graphics == TerminalGraphics::kitty) {
    image = KittyRgb(picture.rgb.data(), placed.width, placed.height, static_cast<size_t>(picture.width), placed.block);
  } else {
    IndexedCanvas indexed = IndexCanvas(picture);
    indexed.image.width = placed.width;
    indexed.image.height = placed.height;
    image = SixelImage(indexed.image, placed.block);
  }
  Draw(std::move(image), placed);
}

void TerminalSurface::ShowWhole(const Canvas& frame) { ShowPicture(frame); }

void TerminalSurface::SetTitle(const std::string& title) {
  title_ = title;
  if (message_.empty()) DrawStatus();
}

void TerminalSurface::SetMessage(const std::string& message, const StudioFonts&, int) {
  message_ = message;
  DrawStatus();
}

void TerminalSurface::DrawStatus() {
  std::string text = message_.empty() ? title_ : message_;
  if (message_.empty() && cut_) text += " (cut off: the terminal is too small)";
  std::string out = "\x1b[" + std::to_string(rows_) + ";1H\x1b[0m\x1b[2K";
  if (!message_.empty()) out += "\x1b[7m";
  out += FittedLine(ShownText(text), columns_ - 1);
  out += "\x1b[0m";
  Write(out);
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
  const auto now = std::chrono::steady_clock::now();
  for (;;) {
    char buffer[256];
    const ssize_t n = read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (pending_.empty()) pending_since_ = now;
    pending_.append(buffer, static_cast<size_t>(n));
  }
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
  return input;
}

}  // namespace retroview
