#include "cli/batch_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "format/picture_kinds.h"
#include "io/process_memory.h"
#include "show/export_animation.h"

namespace retroview {
namespace {

// Far enough into a file for the frame header after the Exif data and the
// colour profile that a camera writes before it.
constexpr size_t kLookBytes = size_t(256) << 10;

uint32_t BigEndian16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 8 | bytes[at + 1];
}

// A JPEG's frame header (SOF): a progressive one (SOF2, SOF6, SOF10, SOF14)
// holds its coefficients whole, each component at its own sampling.
uint64_t JpegCoefficientBytes(const std::vector<uint8_t>& bytes) {
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xff || bytes[at + 1] == 0xff) {
      ++at;
      continue;
    }
    const uint8_t marker = bytes[at + 1];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
      at += 2;
      continue;
    }
    if (marker == 0xda || marker == 0xd9) return 0;
    const size_t length = BigEndian16(bytes, at + 2);
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      const bool progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
      if (!progressive || at + 10 > bytes.size()) return 0;
      const uint64_t height = BigEndian16(bytes, at + 5), width = BigEndian16(bytes, at + 7);
      const size_t components = bytes[at + 9];
      if (at + 10 + 3 * components > bytes.size()) return 0;
      // Each component's sampling factors, across and down, 1 to 4.
      const auto across = [&](size_t c) { return std::max<uint64_t>(1, bytes[at + 11 + 3 * c] >> 4); };
      const auto down = [&](size_t c) { return std::max<uint64_t>(1, bytes[at + 11 + 3 * c] & 15); };
      uint64_t most_across = 1, most_down = 1;
      for (size_t c = 0; c < components; ++c) {
        most_across = std::max(most_across, across(c));
        most_down = std::max(most_down, down(c));
      }
      uint64_t total = 0;
      for (size_t c = 0; c < components; ++c)
        total += 2 * (width * across(c) / most_across + 8) * (height * down(c) / most_down + 8);
      return total;
    }
    at += 2 + length;
  }
  return 0;
}

// An interlaced PNG is held whole as its decoder's rows: width x height x
// bytes a pixel (at most 8, for 16-bit RGBA).
uint64_t InterlacedPngBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 29 || bytes[28] != 1) return 0;  // IHDR's interlace method
  const uint64_t width = BigEndian16(bytes, 16) << 16 | BigEndian16(bytes, 18);
  const uint64_t height = BigEndian16(bytes, 20) << 16 | BigEndian16(bytes, 22);
  return width * height * 8;
}

uint32_t Little16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8;
}
uint32_t Little24(const std::vector<uint8_t>& bytes, size_t at) {
  return Little16(bytes, at) | static_cast<uint32_t>(bytes[at + 2]) << 16;
}

// An interlaced GIF's first frame is held as colour numbers, a byte a pixel
// of the part on its logical screen.
uint64_t InterlacedGifBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 13) return 0;
  const uint64_t screen_width = Little16(bytes, 6), screen_height = Little16(bytes, 8);
  size_t at = 13 + ((bytes[10] & 0x80) ? 3 * (size_t(2) << (bytes[10] & 7)) : 0);
  while (at + 2 < bytes.size() && bytes[at] == 0x21) {  // extensions: a label, then blocks
    at += 2;
    while (at < bytes.size() && bytes[at] != 0) at += bytes[at] + 1;
    ++at;
  }
  if (at + 10 > bytes.size() || bytes[at] != 0x2c || (bytes[at + 9] & 0x40) == 0) return 0;
  uint64_t width = Little16(bytes, at + 5), height = Little16(bytes, at + 7);
  if (screen_width > 0 && screen_height > 0) {
    width = std::min(width, screen_width);
    height = std::min(height, screen_height);
  }
  return width * height + 32 * height;
}

// A WebP is decoded whole, four bytes a pixel at most: a still one at its
// size (the canvas's, VP8X, or the picture's own), an animation's first
// frame at the frame's.
uint64_t WebpPixelBytes(const std::vector<uint8_t>& bytes) {
  uint64_t pixels = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint64_t size = Little16(bytes, at + 4) | uint64_t(Little16(bytes, at + 6)) << 16;
    const size_t payload = at + 8;
    const bool whole = payload + 16 <= bytes.size();
    if (whole && std::equal(bytes.begin() + at, bytes.begin() + at + 4, "VP8X")) {
      pixels = uint64_t(Little24(bytes, payload + 4) + 1) * (Little24(bytes, payload + 7) + 1);
      if ((bytes[payload] & 0x02) == 0) break;  // no animation: the canvas is the picture
    } else if (whole && std::equal(bytes.begin() + at, bytes.begin() + at + 4, "ANMF")) {
      pixels = uint64_t(Little24(bytes, payload + 6) + 1) * (Little24(bytes, payload + 9) + 1);
      break;
    } else if (whole && std::equal(bytes.begin() + at, bytes.begin() + at + 4, "VP8 ")) {
      pixels = uint64_t(Little16(bytes, payload + 6) & 0x3fff) * (Little16(bytes, payload + 8) & 0x3fff);
      break;
    } else if (whole && std::equal(bytes.begin() + at, bytes.begin() + at + 4, "VP8L")) {
      const uint32_t bits = Little16(bytes, payload + 1) | Little16(bytes, payload + 3) << 16;
      pixels = uint64_t((bits & 0x3fff) + 1) * ((bits >> 14 & 0x3fff) + 1);
      break;
    }
    at = payload + size + size % 2;
  }
  return 4 * pixels;
}

// A HEIC or AVIF is decoded whole by libheif: its planes, then the RGB
// made of them, about six bytes a pixel of its largest image (an 'ispe'
// box: version and flags, then width and height, 32 bits each).
uint64_t HeifPixelBytes(const std::vector<uint8_t>& bytes) {
  uint64_t largest = 0;
  for (size_t at = 4; at + 16 <= bytes.size(); ++at)
    if (std::equal(bytes.begin() + at, bytes.begin() + at + 4, "ispe")) {
      const auto side = [&](size_t from) {
        return uint64_t(BigEndian16(bytes, from)) << 16 | BigEndian16(bytes, from + 2);
      };
      largest = std::max(largest, side(at + 8) * side(at + 12));
    }
  return 6 * largest;
}

// Writing an animation holds, beside its frame's decoding, the screen the
// frames so far compose (three bytes a pixel of the logical screen), a copy
// of it where a frame is to be undone and another that is fitted, the
// fitted frames kept and the sample the palette is chosen on.
uint64_t AnimationBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 10) return 0;
  return 9 * uint64_t(Little16(bytes, 6)) * Little16(bytes, 8) + kAnimationSampleBytes + 3 * kAnimationCountedPixels;
}

}  // namespace

uint64_t DecodingBytes(const std::string& path, bool animation_kept) {
  if (path == "-") return 0;  // held already, in full, as it was read
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat info {};
  const uint64_t file_bytes = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
  std::vector<uint8_t> bytes(kLookBytes);
  const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  // The formats whose decoders read the file whole hold it, besides what
  // they decode.
  switch (PictureKindOf(bytes, file_bytes)) {
    case PictureKind::jpeg:
      return JpegCoefficientBytes(bytes);
    case PictureKind::png:
      return InterlacedPngBytes(bytes);
    case PictureKind::gif:
      return InterlacedGifBytes(bytes) + (animation_kept ? AnimationBytes(bytes) : 0);
    case PictureKind::webp:
      return file_bytes + WebpPixelBytes(bytes);
    case PictureKind::heic:
    case PictureKind::avif:
      return file_bytes + HeifPixelBytes(bytes);
    case PictureKind::bmp:
    case PictureKind::tiff:
    case PictureKind::pcx:
    case PictureKind::ilbm:
      return file_bytes;
    default:
      return 0;
  }
}

uint64_t BatchMemoryBudget() { return MemoryTheProcessMayHave() / 2; }

MemoryHold::MemoryHold(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {
  if (bytes_ == 0) return;  // read row by row: never waits, never holds others up
  std::unique_lock guard(budget_.lock);
  budget_.freed.wait(guard, [&] { return budget_.holders == 0 || budget_.used + bytes_ <= budget_.limit; });
  budget_.used += bytes_;
  ++budget_.holders;
}

MemoryHold::~MemoryHold() {
  if (bytes_ == 0) return;
  {
    std::lock_guard guard(budget_.lock);
    budget_.used -= bytes_;
    --budget_.holders;
  }
  budget_.freed.notify_all();
}

}  // namespace retroview
