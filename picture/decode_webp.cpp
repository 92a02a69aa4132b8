// WebP input through libwebp: lossy or lossless, alpha applied as over
// black; of an animation, the first frame on its canvas. The file is read
// whole (libwebp decodes from memory), and decoded whole at the size it is
// shown (of an animation, the first frame alone, at its own size). A still picture may be decoded at a
// half, a quarter or an eighth of its size, which libwebp does while it
// decodes, at little cost.

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "io/process_memory.h"
#include "picture/decode.h"
#include "picture/sample_math.h"

namespace retroview {
namespace {

const char* StatusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "not enough memory to decode it";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the file ends before the picture does (truncated)";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "it uses a feature this libwebp does not have";
    default:
      return "its data is damaged";
  }
}

[[noreturn]] void Refuse(const std::string& why) { throw PictureError("not a readable WebP: " + why); }

// What decoding a picture stored at `stored` into rows of `decoded` holds
// at the least: the rows, `channels` bytes a pixel, and for a lossless one
// its pixels at the stored size, however small it is decoded (libwebp keeps
// them whole, for the copies that reach back anywhere in them: a byte each
// where they are colour numbers, else four).
struct DecodingNeed {
  PictureSize stored;
  uint64_t bytes;
};
DecodingNeed NeedOf(PictureSize stored, PictureSize decoded, int channels, bool lossless) {
  const auto pixels = [](PictureSize size) { return uint64_t(size.width_px) * uint64_t(size.height_px); };
  return {stored, pixels(decoded) * uint64_t(channels) + (lossless ? pixels(stored) : 0)};
}

// Said of the size stored, which is what the memory goes to, not the
// smaller one the rows are decoded at.
[[noreturn]] void RefuseForMemory(const DecodingNeed& need) {
  throw PictureError("not enough memory to decode a " + SizeText(need.stored.width_px, need.stored.height_px) +
                     " WebP");
}

// A picture that needs more than the process may have is refused before
// anything is decoded: at once, and said as wanting memory.
void CheckMemoryFor(const DecodingNeed& need) {
  if (need.bytes > MemoryTheProcessMayHave()) RefuseForMemory(need);
}

// A failed decoding: for want of memory said as such (the file is not to
// blame), else the file's fault.
[[noreturn]] void RefuseDecoding(VP8StatusCode status, const DecodingNeed& need, const std::string& what = "") {
  if (status == VP8_STATUS_OUT_OF_MEMORY) RefuseForMemory(need);
  Refuse(what + StatusText(status));
}

// RGBA rows to RGB over black.
void HandOnRgba(const uint8_t* rgba, size_t stride, PictureSize size, RowSink& sink) {
  // One row's buffer is filled anew for each row, so what the sink is handed holds only until the
  // next turn.
  std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
  for (int y = 0; y < size.height_px; ++y) {
    // Steps by the stride, since rows may have padding after their pixels; size_t keeps the
    // product from overflowing an int.
    const uint8_t* in = rgba + size_t(y) * stride;
    for (size_t x = 0; x < size_t(size.width_px); ++x)
      for (size_t c = 0; c < 3; ++c) rgb[3 * x + c] = CompositeOverBlack(in[4 * x + c], in[4 * x + 3], 255);
    sink.Row(rgb.data());
  }
}

struct WebpDecoder : PictureDecoder {
  // WebPDecode allocates the output pixels, and they are released here even when the sink or
  // Refuse throws. The config starts zeroed, so there is nothing to free if decoding never ran.
  ~WebpDecoder() override { WebPFreeDecBuffer(&config.output); }

  void ShrinkWhileDecoding(const DecodeHint& hint) override {
    // ReadFirstFrame hands on the canvas unscaled, so an animation has to keep its full size.
    if (animated) return;
    // Worked out from the full size, not the current one, so that calling this twice does not
    // shrink the picture twice.
    reduction = ReductionFor(full_size, hint);
    size = {ReducedSide(full_size.width_px, reduction), ReducedSide(full_size.height_px, reduction)};
  }

  void ReadRows(RowSink& sink) override {
    if (animated) {
      ReadFirstFrame(sink);
      return;
    }
    config.output.colorspace = config.input.has_alpha ? MODE_RGBA : MODE_RGB;
    if (reduction > 1) {
      config.options.use_scaling = 1;
      config.options.scaled_width = size.width_px;
      config.options.scaled_height = size.height_px;
    }
    const DecodingNeed need = NeedOf(full_size, size, config.input.has_alpha ? 4 : 3, config.input.format == 2);
    CheckMemoryFor(need);
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    if (status != VP8_STATUS_OK) RefuseDecoding(status, need);
    const WebPRGBABuffer& out = config.output.u.RGBA;
    if (config.input.has_alpha) {
      HandOnRgba(out.rgba, size_t(out.stride), size, sink);
      return;
    }
    for (int y = 0; y < size.height_px; ++y) sink.Row(out.rgba + size_t(y) * size_t(out.stride));
  }

  // The first frame as a player shows it: on a canvas that starts
  // transparent, which comes out black. Only the frame is decoded, at its
  // own size, and the canvas around it is made a row at a time: a canvas of
  // 16383x16383 that holds a frame of one pixel costs one pixel.
  void ReadFirstFrame(RowSink& sink) {
    const WebPData data{bytes.data(), bytes.size()};
    std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), &WebPDemuxDelete);
    if (!demux) Refuse("its animation cannot be read");
    WebPIterator frame{};
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) Refuse("it holds no frame");
    std::unique_ptr<WebPIterator, decltype(&WebPDemuxReleaseIterator)> release(&frame, &WebPDemuxReleaseIterator);
    config.output.colorspace = MODE_RGBA;
    config.options.use_threads = 0;
    WebPBitstreamFeatures features{};
    const bool lossless =
        WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) == VP8_STATUS_OK && features.format == 2;
    const DecodingNeed need = NeedOf({frame.width, frame.height}, {frame.width, frame.height}, 4, lossless);
    CheckMemoryFor(need);
    const VP8StatusCode status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    if (status != VP8_STATUS_OK) RefuseDecoding(status, need, "its first frame cannot be decoded: ");
    const WebPRGBABuffer& out = config.output.u.RGBA;
    const int frame_width = config.output.width, frame_height = config.output.height;
    // The demuxer keeps a frame within the canvas; held to it all the same.
    const int left = std::clamp(frame.x_offset, 0, size.width_px), top = std::clamp(frame.y_offset, 0, size.height_px);
    const int right = std::min(size.width_px, left + frame_width),
              bottom = std::min(size.height_px, top + frame_height);
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    for (int y = 0; y < size.height_px; ++y) {
      std::fill(rgb.begin(), rgb.end(), 0);
      if (y >= top && y < bottom) {
        const uint8_t* in = out.rgba + size_t(y - top) * size_t(out.stride);
        for (int x = left; x < right; ++x)
          for (size_t c = 0; c < 3; ++c)
            rgb[3 * size_t(x) + c] =
                CompositeOverBlack(in[4 * size_t(x - left) + c], in[4 * size_t(x - left) + 3], 255);
      }
      sink.Row(rgb.data());
    }
  }

  // The whole file; both ways of decoding read it again after OpenWebp has returned.
  std::vector<uint8_t> bytes;
  WebPDecoderConfig config{};
  bool animated = false;
  int reduction = 1;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenWebp(PictureStream& stream) {
  auto decoder = std::make_unique<WebpDecoder>();
  if (!WebPInitDecoderConfig(&decoder->config)) Refuse("this libwebp does not match its header");
  decoder->bytes = ReadToEnd(stream);
  const VP8StatusCode status = WebPGetFeatures(decoder->bytes.data(), decoder->bytes.size(), &decoder->config.input);
  if (status != VP8_STATUS_OK) Refuse(StatusText(status));
  decoder->animated = decoder->config.input.has_animation != 0;
  int width = decoder->config.input.width, height = decoder->config.input.height;
  WebPData data{decoder->bytes.data(), decoder->bytes.size()};
  WebPDemuxer* demux = WebPDemux(&data);
  if (decoder->animated) {
    // The canvas, which the first frame is laid on.
    if (demux == nullptr) Refuse("its animation cannot be read");
    width = int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH));
    height = int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT));
  }
  // The colour profile, in a chunk of its own.
  WebPChunkIterator chunk{};
  if (demux != nullptr && (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) != 0 &&
      WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
    decoder->color.icc.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
    WebPDemuxReleaseChunkIterator(&chunk);
  }
  if (demux != nullptr) WebPDemuxDelete(demux);
  CheckSideLimits(width, height, "the picture");
  decoder->size = decoder->full_size = {width, height};
  return decoder;
}

}  // namespace retroview
