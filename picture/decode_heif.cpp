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
#include "picture/system_library.h"

namespace retroview {
namespace {

// The functions of libheif used here. libheif links the HEVC and AV1
// codecs, whose loading and set-up would cost every start several
// milliseconds: it is opened when the first HEIC or AVIF is read.
struct HeifCalls {
  decltype(&heif_init) init;
  decltype(&heif_deinit) deinit;
  decltype(&heif_have_decoder_for_format) have_decoder_for_format;
  decltype(&heif_context_alloc) context_alloc;
  decltype(&heif_context_free) context_free;
  decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy;
  decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle;
  decltype(&heif_image_handle_get_width) image_handle_get_width;
  decltype(&heif_image_handle_get_height) image_handle_get_height;
  decltype(&heif_image_handle_has_alpha_channel) image_handle_has_alpha_channel;
  decltype(&heif_image_handle_is_premultiplied_alpha) image_handle_is_premultiplied_alpha;
  decltype(&heif_image_handle_release) image_handle_release;
  decltype(&heif_decode_image) decode_image;
  decltype(&heif_image_get_plane_readonly) image_get_plane_readonly;
  decltype(&heif_image_get_width) image_get_width;
  decltype(&heif_image_get_height) image_get_height;
  decltype(&heif_image_release) image_release;
  decltype(&heif_image_handle_get_raw_color_profile_size) image_handle_get_raw_color_profile_size;
  decltype(&heif_image_handle_get_raw_color_profile) image_handle_get_raw_color_profile;
};

// libheif's functions, found once for the whole process (null where the
// library or one of them is missing, `why_not` saying which).
const HeifCalls* FindHeifCalls(std::string& why_not) {
  return FindLibraryCalls<HeifCalls>(
      RETROVIEW_HEIF_LIBRARY,
      [](void* library, HeifCalls& c) {
        return FindFunction(library, "heif_init", c.init) && FindFunction(library, "heif_deinit", c.deinit) &&
               FindFunction(library, "heif_have_decoder_for_format", c.have_decoder_for_format) &&
               FindFunction(library, "heif_context_alloc", c.context_alloc) &&
               FindFunction(library, "heif_context_free", c.context_free) &&
               FindFunction(library, "heif_context_read_from_memory_without_copy",
                            c.context_read_from_memory_without_copy) &&
               FindFunction(library, "heif_context_get_primary_image_handle", c.context_get_primary_image_handle) &&
               FindFunction(library, "heif_image_handle_get_width", c.image_handle_get_width) &&
               FindFunction(library, "heif_image_handle_get_height", c.image_handle_get_height) &&
               FindFunction(library, "heif_image_handle_has_alpha_channel", c.image_handle_has_alpha_channel) &&
               FindFunction(library, "heif_image_handle_is_premultiplied_alpha",
                            c.image_handle_is_premultiplied_alpha) &&
               FindFunction(library, "heif_image_handle_release", c.image_handle_release) &&
               FindFunction(library, "heif_decode_image", c.decode_image) &&
               FindFunction(library, "heif_image_get_plane_readonly", c.image_get_plane_readonly) &&
               FindFunction(library, "heif_image_get_width", c.image_get_width) &&
               FindFunction(library, "heif_image_get_height", c.image_get_height) &&
               FindFunction(library, "heif_image_release", c.image_release) &&
               FindFunction(library, "heif_image_handle_get_raw_color_profile_size",
                            c.image_handle_get_raw_color_profile_size) &&
               FindFunction(library, "heif_image_handle_get_raw_color_profile", c.image_handle_get_raw_color_profile);
      },
      why_not);
}

// libheif's plugins are loaded on the first heif_init and kept while any
// caller holds one; each decoder holds one.
struct HeifLibrary {
  explicit HeifLibrary(const HeifCalls& calls) : heif(calls) { heif.init(nullptr); }
  ~HeifLibrary() { heif.deinit(); }
  // A copy would call deinit a second time for a single init and upset libheif's count of holders.
  HeifLibrary(const HeifLibrary&) = delete;
  HeifLibrary& operator=(const HeifLibrary&) = delete;
  const HeifCalls& heif;
};

struct HeifDecoder : PictureDecoder {
  explicit HeifDecoder(const HeifCalls& calls) : library(calls), heif(calls) {}
  // Either pointer is still null if OpenHeif threw early. This body runs before the members are
  // destroyed, so the context goes while the bytes it reads from and the library are still there.
  ~HeifDecoder() override {
    if (handle) heif.image_handle_release(handle);
    if (context) heif.context_free(context);
  }

  // For want of memory said as such: the file is not to blame. (libheif
  // files a size past its own limits under memory too: that one is the
  // file's.)
  [[noreturn]] void Refuse(const heif_error& error) const {
    if (error.code == heif_error_Memory_allocation_error && error.subcode != heif_suberror_Security_limit_exceeded)
      throw PictureError(std::string("not enough memory to decode this ") + std::string(PictureKindName(kind)));
    Refuse(error.message ? error.message : "unknown error");
  }
  [[noreturn]] void Refuse(std::string why) const {
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();  // libheif's may end a line
    throw PictureError("not a readable " + std::string(PictureKindName(kind)) + ": " + why);
  }

  void ReadRows(RowSink& sink) override {
    // Alpha decides the layout asked for: four interleaved bytes a pixel with it, three without.
    // The loops below count on that.
    const bool alpha = heif.image_handle_has_alpha_channel(handle) != 0;
    heif_image* image = nullptr;
    const heif_error error =
        heif.decode_image(handle, &image, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    if (error.code != heif_error_Ok) Refuse(error);
    // Frees the decoded image however the function is left, be it by Refuse below or by an
    // exception from the sink. `pixels` points into that image and is valid only as long as it
    // lives.
    struct Release {
      const HeifCalls& heif;
      heif_image* image;
      ~Release() { heif.image_release(image); }
    } release{heif, image};
    int stride = 0;
    const uint8_t* pixels = heif.image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    // The loops below run to the size OpenHeif took from the handle, so a smaller decoded image
    // would be read past its end.
    if (pixels == nullptr || heif.image_get_width(image, heif_channel_interleaved) != size.width_px ||
        heif.image_get_height(image, heif_channel_interleaved) != size.height_px)
      Refuse("the decoded picture is not of the size the file gives");
    // Premultiplied colours are already what compositing over black gives, so they are copied as
    // they are; scaling them again would darken them. Otherwise a colour of 200 with alpha 128
    // comes out at about 100.
    const bool premultiplied = heif.image_handle_is_premultiplied_alpha(handle) != 0;
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    for (int y = 0; y < size.height_px; ++y) {
      // Rows are found by the stride, not by the width times the pixel size, since libheif may pad
      // the end of each row.
      const uint8_t* in = pixels + size_t(y) * size_t(stride);
      if (!alpha) {
        // Without alpha the row is already packed RGB and goes to the sink without a copy.
        sink.Row(in);
        continue;
      }
      // Four bytes in become three out: for x = 2, green is read from in[9] with its alpha in
      // in[11], and is written to rgb[7].
      for (size_t x = 0; x < size_t(size.width_px); ++x)
        for (size_t c = 0; c < 3; ++c)
          rgb[3 * x + c] = premultiplied ? in[4 * x + c] : CompositeOverBlack(in[4 * x + c], in[4 * x + 3], 255);
      sink.Row(rgb.data());
    }
  }

  // Declared first, so that libheif is initialised before the other members exist and let go only
  // after they are destroyed.
  HeifLibrary library;
  const HeifCalls& heif;
  PictureKind kind = PictureKind::heic;
  // The whole file. The context reads from this memory without copying it, so it must not be
  // changed, resized or freed while the context lives.
  std::vector<uint8_t> bytes;
  heif_context* context = nullptr;
  heif_image_handle* handle = nullptr;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenHeif(PictureStream& stream, PictureKind kind) {
  std::string why_not;
  const HeifCalls* heif = FindHeifCalls(why_not);
  if (heif == nullptr)
    throw PictureError("is a " + std::string(PictureKindName(kind)) +
                       " picture, but libheif, which reads it, cannot be loaded (" + why_not + ")");
  auto decoder = std::make_unique<HeifDecoder>(*heif);
  decoder->kind = kind;
  const heif_compression_format format = kind == PictureKind::avif ? heif_compression_AV1 : heif_compression_HEVC;
  if (!heif->have_decoder_for_format(format)) {
    throw PictureError("is a " + std::string(PictureKindName(kind)) + " picture, but this system's libheif has no " +
                       (kind == PictureKind::avif ? "AV1" : "HEVC") +
                       " decoder (install libheif's decoder plugins, such as libheif-plugin-" +
                       (kind == PictureKind::avif ? "dav1d" : "libde265") + ")");
  }
  decoder->bytes = ReadToEnd(stream);
  decoder->context = heif->context_alloc();
  if (decoder->context == nullptr) throw PictureError("not enough memory to read a HEIF file");
  heif_error error = heif->context_read_from_memory_without_copy(decoder->context, decoder->bytes.data(),
                                                                 decoder->bytes.size(), nullptr);
  if (error.code != heif_error_Ok) decoder->Refuse(error);
  error = heif->context_get_primary_image_handle(decoder->context, &decoder->handle);
  if (error.code != heif_error_Ok) decoder->Refuse(error);
  const int width = heif->image_handle_get_width(decoder->handle);
  const int height = heif->image_handle_get_height(decoder->handle);
  CheckSideLimits(width, height, "the picture");
  if (width <= 0 || height <= 0) decoder->Refuse("a size of " + SizeText(width, height));
  decoder->size = {width, height};
  // An embedded ICC profile (a phone's Display P3); a profile given by
  // numbers alone (nclx) is taken as sRGB, as before.
  if (const size_t profile_bytes = heif->image_handle_get_raw_color_profile_size(decoder->handle); profile_bytes > 0) {
    std::vector<uint8_t> profile(profile_bytes);
    if (heif->image_handle_get_raw_color_profile(decoder->handle, profile.data()).code == heif_error_Ok)
      decoder->color.icc = std::move(profile);
  }
  return decoder;
}

}  // namespace retroview
