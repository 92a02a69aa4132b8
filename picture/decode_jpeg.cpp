// JPEG input through libjpeg, row by row as the file comes in (a progressive
// picture is gathered whole by libjpeg itself). libjpeg reports errors
// through its error manager, which leaves by longjmp here; so, as for PNG,
// the frames that call it hold no object with a destructor, and libjpeg's
// own pools hold the row buffer.

#include <cstdio>  // before jpeglib.h, which uses FILE

// jerror.h needs jpeglib.h before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/orientation.h"

namespace retroview {
namespace {

// A progressive JPEG can carry any number of scans, each one a pass over the
// whole picture; real encoders write about ten. Far more can only be a
// damaged or hostile file that would keep the converter busy for minutes.
constexpr int kMaxScans = 500;

struct JpegErrors {
  jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to this
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX + 64];
};

struct JpegProgress {
  jpeg_progress_mgr base;  // first, as above
  JpegErrors* errors;
};

// libjpeg's source of bytes: the picture stream, a buffer at a time.
struct JpegSource {
  jpeg_source_mgr base;  // first, as above
  PictureStream* stream;
  JOCTET buffer[65536];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
  size_t got = ReadSome(*source->stream, source->buffer, sizeof source->buffer);
  if (got == 0) {
    if (source->stream->trouble != PictureStream::Trouble::none) ERREXIT(cinfo, JERR_FILE_READ);
    // As libjpeg's own sources do at the end of the data: a warning (which
    // OnJpegMessage makes an error), and an end-of-image marker.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->buffer[0] = 0xff;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->base.next_input_byte = source->buffer;
  source->base.bytes_in_buffer = got;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long num_bytes) {
  if (num_bytes <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  auto left = static_cast<size_t>(num_bytes);
  while (left > source->bytes_in_buffer) {
    left -= source->bytes_in_buffer;
    (*source->fill_input_buffer)(cinfo);
  }
  source->next_input_byte += left;
  source->bytes_in_buffer -= left;
}

struct JpegLayout {
  JDIMENSION width_px = 0;
  JDIMENSION height_px = 0;
  bool cmyk = false;
  bool adobe_inverted = false;
  int orientation = 1;       // Exif: which way up the camera was held
  std::vector<uint8_t> icc;  // the colour profile of APP2, put together from its parts
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->escape, 1);
}

// libjpeg only warns about damaged or missing entropy data and goes on with
// grey or repeated blocks in their place; a converter must not hand out such
// a picture as if it were the file's. Warnings about harmless oddities
// (unknown JFIF revisions, stray bytes between markers) are let through.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
      OnJpegError(cinfo);
    default:
      return;
  }
}

void OnJpegProgress(j_common_ptr cinfo) {
  auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) {
    std::snprintf(progress->errors->message, sizeof progress->errors->message, "more than %d scans", kMaxScans);
    std::longjmp(progress->errors->escape, 1);
  }
}

bool ReadJpegLayout(jpeg_decompress_struct* cinfo, JpegErrors* errors, JpegProgress* progress, JpegSource* source,
                    JpegLayout* layout) {
  if (setjmp(errors->escape)) return false;
  jpeg_create_decompress(cinfo);  // clears everything but the error manager
  progress->base.progress_monitor = OnJpegProgress;
  progress->errors = errors;
  cinfo->progress = &progress->base;
  source->base.init_source = InitSource;
  source->base.fill_input_buffer = FillInputBuffer;
  source->base.skip_input_data = SkipInputData;
  source->base.resync_to_restart = jpeg_resync_to_restart;
  source->base.term_source = TermSource;
  source->base.bytes_in_buffer = 0;
  source->base.next_input_byte = nullptr;
  cinfo->src = &source->base;
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xffff);  // Exif
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xffff);  // the ICC profile
  jpeg_read_header(cinfo, TRUE);
  JOCTET* icc = nullptr;
  unsigned int icc_length = 0;
  if (jpeg_read_icc_profile(cinfo, &icc, &icc_length) && icc != nullptr) layout->icc.assign(icc, icc + icc_length);
  std::free(icc);
  for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    const int orientation = ExifOrientation(marker->data, marker->data_length);
    if (orientation != 1) {
      layout->orientation = orientation;
      break;
    }
  }
  layout->width_px = cinfo->image_width;
  layout->height_px = cinfo->image_height;
  layout->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  // Adobe's CMYK JPEGs store ink amounts inverted (255 is no ink), and they
  // are the only CMYK JPEGs found in practice.
  layout->adobe_inverted = cinfo->saw_Adobe_marker != 0;
  return true;
}

void ConvertRow(const JpegLayout& layout, JDIMENSION width_px, const JSAMPLE* row, uint8_t* rgb) noexcept {
  if (!layout.cmyk) {
    std::memcpy(rgb, row, 3 * size_t(width_px));
    return;
  }
  for (JDIMENSION x = 0; x < width_px; ++x) {
    if (!layout.cmyk) {
      for (int c = 0; c < 3; ++c) *rgb++ = row[3 * x + JDIMENSION(c)];
      continue;
    }
    const JSAMPLE* ink = row + 4 * x;
    uint32_t black = layout.adobe_inverted ? ink[3] : 255u - ink[3];
    for (int c = 0; c < 3; ++c) {
      uint32_t color = layout.adobe_inverted ? ink[c] : 255u - ink[c];
      *rgb++ = uint8_t((color * black * 2 + 255) / 510);
    }
  }
}

bool StartJpegRows(jpeg_decompress_struct* cinfo, JpegErrors* errors, const JpegLayout* layout, JSAMPARRAY* row) {
  if (setjmp(errors->escape)) return false;
  cinfo->out_color_space = layout->cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(cinfo);
  *row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                     cinfo->output_width * JDIMENSION(cinfo->output_components), 1);
  return true;
}

// The output's size at 1/`denominator` of the picture's, as libjpeg's DCT
// scaling gives it.
bool ScaleJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, int denominator) {
  if (setjmp(errors->escape)) return false;
  cinfo->scale_num = 1;
  cinfo->scale_denom = static_cast<unsigned int>(denominator);
  jpeg_calc_output_dimensions(cinfo);
  return true;
}

bool ReadJpegRow(jpeg_decompress_struct* cinfo, JpegErrors* errors, JSAMPARRAY row) {
  if (setjmp(errors->escape)) return false;
  jpeg_read_scanlines(cinfo, row, 1);
  return true;
}

struct JpegDecoder : PictureDecoder {
  // Safe before jpeg_create_decompress too: a cleared struct owns nothing.
  ~JpegDecoder() override { jpeg_destroy_decompress(&cinfo); }

  // A failed read or a signal is the stream's to tell; anything else is
  // libjpeg's complaint.
  [[noreturn]] void ThrowFailure() const {
    ThrowIfTroubled(*source.stream);
    throw PictureError(std::string("not a readable JPEG: ") + errors.message);
  }

  // libjpeg leaves out the high frequencies of each 8x8 block for 1/2, 1/4
  // and 1/8 of the size, which costs a fraction of a full decoding.
  void ShrinkWhileDecoding(const DecodeHint& hint) override {
    const int denominator = ReductionFor(full_size, hint);
    if (denominator == 1) return;
    if (!ScaleJpeg(&cinfo, &errors, denominator)) ThrowFailure();
    size = {int(cinfo.output_width), int(cinfo.output_height)};
  }

  void ReadRows(RowSink& sink) override {
    JSAMPARRAY row = nullptr;
    if (!StartJpegRows(&cinfo, &errors, &layout, &row)) ThrowFailure();
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    while (cinfo.output_scanline < cinfo.output_height) {
      if (!ReadJpegRow(&cinfo, &errors, row)) ThrowFailure();
      ConvertRow(layout, cinfo.output_width, row[0], rgb.data());
      sink.Row(rgb.data());
    }
    // The rest of the file after the last row is not read: a picture whose
    // rows are all there is whole, whatever follows it.
  }

  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  JpegProgress progress{};
  JpegSource source{};
  JpegLayout layout;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenJpeg(PictureStream& stream) {
  auto decoder = std::make_unique<JpegDecoder>();
  decoder->cinfo.err = jpeg_std_error(&decoder->errors.base);
  decoder->errors.base.error_exit = OnJpegError;
  decoder->errors.base.emit_message = OnJpegMessage;
  decoder->source.stream = &stream;
  if (!ReadJpegLayout(&decoder->cinfo, &decoder->errors, &decoder->progress, &decoder->source, &decoder->layout)) {
    decoder->ThrowFailure();
  }
  CheckSideLimits(decoder->layout.width_px, decoder->layout.height_px, "the picture");
  decoder->size = {int(decoder->layout.width_px), int(decoder->layout.height_px)};
  decoder->orientation = decoder->layout.orientation;
  // A CMYK picture's profile is of inks, which the plain conversion above
  // does not follow: only an RGB one is used.
  if (!decoder->layout.cmyk) decoder->color.icc = decoder->layout.icc;
  return decoder;
}

}  // namespace retroview
