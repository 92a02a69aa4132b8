// HEIC and AVIF input through libheif: the primary picture, turned and
// mirrored as the file says (the file's own transformations, not Exif's),
// alpha applied as over black. Decoding needs the HEVC or AV1 decoder that
// libheif was built with or finds as a plugin; where it has none, the
// message says so. The file is read whole (libheif reads from memory).

#include <libheif/heif.h>

#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/sample_math.h"

namespace retroview {
namespace {

// libheif's plugins are loaded on the first heif_init and kept while any
// caller holds one; each decoder holds one.
struct HeifLibrary {
  HeifLibrary() { heif_init(nullptr); }
  ~HeifLibrary() { heif_deinit(); }
  HeifLibrary(const HeifLibrary&) = delete;
  HeifLibrary& operator=(const HeifLibrary&) = delete;
};

struct HeifDecoder : PictureDecoder {
  ~HeifDecoder() override {
    if (handle) heif_image_handle_release(handle);
    if (context) heif_context_free(context);
  }

  [[noreturn]] void Refuse(const heif_error& error) const { Refuse(error.message ? error.message : "unknown error"); }
  [[noreturn]] void Refuse(const std::string& why) const {
    throw PictureError("not a readable " + std::string(PictureKindName(kind)) + ": " + why);
  }

  void ReadRows(RowSink& sink) override {
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    heif_image* image = nullptr;
    const heif_error error =
        heif_decode_image(handle, &image, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (error.code != heif_error_Ok) Refuse(error);
    struct Release {
      heif_image* image;
      ~Release() { heif_image_release(image); }
    } release{image};
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (pixels == nullptr || heif_image_get_width(image, heif_channel_interleaved) != size.width_px ||
        heif_image_get_height(image, heif_channel_interleaved) != size.height_px)
      Refuse("the decoded picture is not of the size the file gives");
    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(handle) != 0;
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    for (int y = 0; y < size.height_px; ++y) {
      const uint8_t* in = pixels + size_t(y) * size_t(stride);
      if (!alpha) {
        sink.Row(in);
        continue;
      }
      for (size_t x = 0; x < size_t(size.width_px); ++x)
        for (size_t c = 0; c < 3; ++c)
          rgb[3 * x + c] = premultiplied ? in[4 * x + c] : CompositeOverBlack(in[4 * x + c], in[4 * x + 3], 255);
      sink.Row(rgb.data());
    }
  }

  HeifLibrary library;
  PictureKind kind = PictureKind::heic;
  std::vector<uint8_t> bytes;
  heif_context* context = nullptr;
  heif_image_handle* handle = nullptr;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenHeif(PictureStream& stream, PictureKind kind) {
  auto decoder = std::make_unique<HeifDecoder>();
  decoder->kind = kind;
  const heif_compression_format format = kind == PictureKind::avif ? heif_compression_AV1 : heif_compression_HEVC;
  if (!heif_have_decoder_for_format(format)) {
    throw PictureError("is a " + std::string(PictureKindName(kind)) + " picture, but this system's libheif has no " +
                       (kind == PictureKind::avif ? "AV1" : "HEVC") +
                       " decoder (install libheif's decoder plugins, such as libheif-plugin-" +
                       (kind == PictureKind::avif ? "dav1d" : "libde265") + ")");
  }
  decoder->bytes = ReadToEnd(stream);
  decoder->context = heif_context_alloc();
  if (decoder->context == nullptr) throw PictureError("not enough memory to read a HEIF file");
  heif_error error = heif_context_read_from_memory_without_copy(decoder->context, decoder->bytes.data(),
                                                                decoder->bytes.size(), nullptr);
  if (error.code != heif_error_Ok) decoder->Refuse(error);
  error = heif_context_get_primary_image_handle(decoder->context, &decoder->handle);
  if (error.code != heif_error_Ok) decoder->Refuse(error);
  const int width = heif_image_handle_get_width(decoder->handle);
  const int height = heif_image_handle_get_height(decoder->handle);
  CheckSideLimits(width, height, "the picture");
  if (width <= 0 || height <= 0) decoder->Refuse("a size of " + SizeText(width, height));
  decoder->size = {width, height};
  return decoder;
}

}  // namespace retroview
