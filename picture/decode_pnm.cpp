// Binary PGM (P5) and PPM (P6) input: a short text header, then the samples,
// one byte each up to a maximum of 255, two bytes (most significant first)
// above it.

#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/sample_math.h"

namespace retroview {
namespace {

bool IsPnmSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next byte of the header without taking it, or -1 at the end.
int NextByte(PictureStream& stream) {
  const std::span<const uint8_t> next = Peek(stream, 1);
  return next.empty() ? -1 : next[0];
}

void TakeByte(PictureStream& stream) {
  uint8_t scrap;
  ReadUpTo(stream, &scrap, 1);
}

void SkipSpaceAndComments(PictureStream& stream) {
  for (int c = NextByte(stream); c >= 0; c = NextByte(stream)) {
    if (IsPnmSpace(c)) {
      TakeByte(stream);
    } else if (c == '#') {
      for (c = NextByte(stream); c >= 0 && c != '\n' && c != '\r'; c = NextByte(stream)) TakeByte(stream);
    } else {
      return;
    }
  }
}

// A decimal number of the header. Numbers beyond any size the converter can
// take are held at a ceiling rather than allowed to overflow, so that they are
// refused as too large, not misread.
long long ReadHeaderNumber(PictureStream& stream, const char* what) {
  constexpr long long kCeiling = 1'000'000'000;
  SkipSpaceAndComments(stream);
  long long value = 0;
  bool any = false;
  for (int c = NextByte(stream); c >= '0' && c <= '9'; c = NextByte(stream)) {
    value = std::min(value * 10 + (c - '0'), kCeiling);
    any = true;
    TakeByte(stream);
  }
  if (!any) throw PictureError(std::string("not a readable PPM/PGM: the header has no ") + what);
  return value;
}

struct PnmDecoder : PictureDecoder {
  explicit PnmDecoder(PictureStream& input) : stream(input) {}

  [[noreturn]] void RefuseAsTruncated(uint64_t available) const {
    throw PictureError("truncated PPM/PGM: " + SizeText(size.width_px, size.height_px) + " needs " +
                       std::to_string(data_bytes) + " bytes of samples, the file has " + std::to_string(available));
  }

  void ReadRows(RowSink& sink) override {
    const size_t samples_per_row = size_t(size.width_px) * size_t(channels);
    std::vector<uint8_t> samples(samples_per_row * sample_bytes);
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    const auto max = uint32_t(max_value);
    for (int y = 0; y < size.height_px; ++y) {
      if (ReadUpTo(stream, samples.data(), samples.size()) < samples.size()) {
        RefuseAsTruncated(stream.taken - samples_start);
      }
      uint8_t* out = rgb.data();
      for (size_t i = 0; i < samples_per_row; ++i) {
        const uint32_t sample = sample_bytes == 2 ? (uint32_t(samples[2 * i]) << 8 | samples[2 * i + 1]) : samples[i];
        if (sample > max) {
          throw PictureError("corrupt PPM/PGM: a sample of " + std::to_string(sample) + " is above the maximum " +
                             std::to_string(max));
        }
        const uint8_t value = max == 255 ? uint8_t(sample) : ScaleToByte(sample, max);
        const int copies = channels == 1 ? 3 : 1;  // grey becomes equal red, green, blue
        for (int c = 0; c < copies; ++c) *out++ = value;
      }
      sink.Row(rgb.data());
    }
  }

  PictureStream& stream;
  int channels = 3;
  long long max_value = 255;
  size_t sample_bytes = 1;
  uint64_t data_bytes = 0;
  uint64_t samples_start = 0;  // where the samples begin in the input
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenPnm(PictureStream& stream) {
  auto decoder = std::make_unique<PnmDecoder>(stream);
  std::array<uint8_t, 2> magic{};
  ReadUpTo(stream, magic.data(), magic.size());
  decoder->channels = magic[1] == '6' ? 3 : 1;
  const long long width_px = ReadHeaderNumber(stream, "width");
  const long long height_px = ReadHeaderNumber(stream, "height");
  const long long max_value = ReadHeaderNumber(stream, "maximum sample value");
  CheckSideLimits(width_px, height_px, "the picture");
  if (max_value < 1 || max_value > 65535) {
    throw PictureError("not a readable PPM/PGM: the maximum sample value " + std::to_string(max_value) +
                       " is not between 1 and 65535");
  }
  // Exactly one white-space character separates the header from the samples.
  if (!IsPnmSpace(NextByte(stream))) {
    throw PictureError("not a readable PPM/PGM: the header does not end before the samples");
  }
  TakeByte(stream);
  decoder->size = {int(width_px), int(height_px)};
  decoder->max_value = max_value;
  decoder->sample_bytes = max_value > 255 ? 2 : 1;
  decoder->data_bytes = uint64_t(width_px) * uint64_t(height_px) * uint64_t(decoder->channels) * decoder->sample_bytes;
  decoder->samples_start = stream.taken;
  // A file's size is known at once: a short one is refused before any row.
  if (stream.known_size && *stream.known_size - stream.taken < decoder->data_bytes) {
    decoder->RefuseAsTruncated(*stream.known_size - stream.taken);
  }
  return decoder;
}

}  // namespace retroview
