// JPEG input through libjpeg. libjpeg reports errors through its error
// manager, which leaves by longjmp here; so, as for PNG, the frames that call
// it hold no object with a destructor, and libjpeg's own pools hold the row
// buffer.

#include <cstdio>  // before jpeglib.h, which uses FILE

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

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

struct JpegLayout {
  JDIMENSION width_px = 0;
  JDIMENSION height_px = 0;
  bool cmyk = false;
  bool adobe_inverted = false;
  int orientation = 1;  // Exif: which way up the camera was held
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
    std::snprintf(progress->errors->message, sizeof progress->errors->message,
                  "more than %d scans", kMaxScans);
    std::longjmp(progress->errors->escape, 1);
  }
}

bool ReadJpegLayout(jpeg_decompress_struct* cinfo, JpegErrors* errors, JpegProgress* progress,
                    const uint8_t* data, size_t size, JpegLayout* layout) {
  if (setjmp(errors->escape)) return false;
  jpeg_create_decompress(cinfo);  // clears everything but the error manager
  progress->base.progress_monitor = OnJpegProgress;
  progress->errors = errors;
  cinfo->progress = &progress->base;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xffff);  // Exif
  jpeg_read_header(cinfo, TRUE);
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

void AppendRow(const JpegLayout& layout, const JSAMPLE* row, Picture* picture) noexcept {
  for (JDIMENSION x = 0; x < layout.width_px; ++x) {
    if (!layout.cmyk) {
      for (int c = 0; c < 3; ++c) picture->rgb.push_back(row[3 * x + JDIMENSION(c)]);
      continue;
    }
    const JSAMPLE* ink = row + 4 * x;
    uint32_t black = layout.adobe_inverted ? ink[3] : 255u - ink[3];
    for (int c = 0; c < 3; ++c) {
      uint32_t color = layout.adobe_inverted ? ink[c] : 255u - ink[c];
      picture->rgb.push_back(uint8_t((color * black * 2 + 255) / 510));
    }
  }
}

bool ReadJpegRows(jpeg_decompress_struct* cinfo, JpegErrors* errors, const JpegLayout* layout,
                  Picture* picture) {
  if (setjmp(errors->escape)) return false;
  cinfo->out_color_space = layout->cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(cinfo);
  JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               cinfo->output_width * JDIMENSION(cinfo->output_components), 1);
  while (cinfo->output_scanline < cinfo->output_height) {
    jpeg_read_scanlines(cinfo, row, 1);
    AppendRow(*layout, row[0], picture);
  }
  // The rest of the file after the last row is not read: a picture whose
  // rows are all there is whole, whatever follows it.
  return true;
}

struct JpegReader {
  jpeg_decompress_struct cinfo {};
  JpegErrors errors {};
  JpegProgress progress {};
  // Safe before jpeg_create_decompress too: a cleared struct owns nothing.
  ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

}  // namespace

Picture DecodeJpeg(const std::vector<uint8_t>& bytes) {
  JpegReader reader;
  reader.cinfo.err = jpeg_std_error(&reader.errors.base);
  reader.errors.base.error_exit = OnJpegError;
  reader.errors.base.emit_message = OnJpegMessage;

  const auto failure = [&reader] {
    return PictureError(std::string("not a readable JPEG: ") + reader.errors.message);
  };
  JpegLayout layout;
  if (!ReadJpegLayout(&reader.cinfo, &reader.errors, &reader.progress, bytes.data(), bytes.size(), &layout)) {
    throw failure();
  }
  CheckSideLimits(layout.width_px, layout.height_px, "the picture");
  Picture picture;
  ReservePicture(picture, int(layout.width_px), int(layout.height_px));
  if (!ReadJpegRows(&reader.cinfo, &reader.errors, &layout, &picture)) throw failure();
  ApplyOrientation(picture, layout.orientation);
  return picture;
}

}  // namespace retroview
