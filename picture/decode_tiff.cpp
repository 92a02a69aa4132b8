// TIFF input through libtiff, first page only. RGB and grey in strips, 8 or
// 16 bits a sample, and palette pictures in strips, the common cases, are
// read line by line here, 16-bit samples and colour map entries rounded to 8
// bits as for PNG; libtiff's RGBA reading brings every
// other layout (palette, fewer bits, YCbCr, CMYK, tiles, separate planes) to
// 8-bit RGBA, a band of strips or tiles at a time. Alpha is applied as over
// black. The file is read whole into memory (a TIFF's parts may lie anywhere
// in it).

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format/rgb_header.h"
#include "picture/decode.h"
#include "picture/sample_math.h"
#include "picture/system_library.h"

namespace retroview {
namespace {

// The functions of libtiff used here. libtiff links the codecs of every
// compression a TIFF may use, whose loading would cost every start a
// millisecond or more: it is opened when the first TIFF is read.
struct TiffCalls {
  decltype(&TIFFClientOpenExt) clientOpenExt;
  decltype(&TIFFClose) close;
  decltype(&TIFFGetField) getField;
  decltype(&TIFFGetFieldDefaulted) getFieldDefaulted;
  decltype(&TIFFIsTiled) isTiled;
  decltype(&TIFFOpenOptionsAlloc) openOptionsAlloc;
  decltype(&TIFFOpenOptionsFree) openOptionsFree;
  decltype(&TIFFOpenOptionsSetErrorHandlerExtR) openOptionsSetErrorHandlerExtR;
  decltype(&TIFFOpenOptionsSetWarningHandlerExtR) openOptionsSetWarningHandlerExtR;
  decltype(&TIFFRGBAImageBegin) rGBAImageBegin;
  decltype(&TIFFRGBAImageEnd) rGBAImageEnd;
  decltype(&TIFFRGBAImageGet) rGBAImageGet;
  decltype(&TIFFRGBAImageOK) rGBAImageOK;
  decltype(&TIFFReadScanline) readScanline;
  decltype(&TIFFScanlineSize) scanlineSize;
};

// libtiff's functions, found once for the whole process (null where the
// library or one of them is missing, `why_not` saying which).
const TiffCalls* FindTiffCalls(std::string& why_not) {
  return FindLibraryCalls<TiffCalls>(
      RETROVIEW_TIFF_LIBRARY,
      [](void* library, TiffCalls& c) {
        return FindFunction(library, "TIFFClientOpenExt", c.clientOpenExt) &&
               FindFunction(library, "TIFFClose", c.close) && FindFunction(library, "TIFFGetField", c.getField) &&
               FindFunction(library, "TIFFGetFieldDefaulted", c.getFieldDefaulted) &&
               FindFunction(library, "TIFFIsTiled", c.isTiled) &&
               FindFunction(library, "TIFFOpenOptionsAlloc", c.openOptionsAlloc) &&
               FindFunction(library, "TIFFOpenOptionsFree", c.openOptionsFree) &&
               FindFunction(library, "TIFFOpenOptionsSetErrorHandlerExtR", c.openOptionsSetErrorHandlerExtR) &&
               FindFunction(library, "TIFFOpenOptionsSetWarningHandlerExtR", c.openOptionsSetWarningHandlerExtR) &&
               FindFunction(library, "TIFFRGBAImageBegin", c.rGBAImageBegin) &&
               FindFunction(library, "TIFFRGBAImageEnd", c.rGBAImageEnd) &&
               FindFunction(library, "TIFFRGBAImageGet", c.rGBAImageGet) &&
               FindFunction(library, "TIFFRGBAImageOK", c.rGBAImageOK) &&
               FindFunction(library, "TIFFReadScanline", c.readScanline) &&
               FindFunction(library, "TIFFScanlineSize", c.scanlineSize);
      },
      why_not);
}

struct TiffMemory {
  std::vector<uint8_t> bytes;
  toff_t at = 0;
  std::string error;  // libtiff's first complaint
};

tmsize_t ReadMemory(thandle_t handle, void* out, tmsize_t size) {
  auto* memory = static_cast<TiffMemory*>(handle);
  if (size <= 0 || memory->at >= memory->bytes.size()) return 0;
  const size_t take = std::min(size_t(size), memory->bytes.size() - size_t(memory->at));
  std::memcpy(out, memory->bytes.data() + memory->at, take);
  memory->at += take;
  return tmsize_t(take);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* memory = static_cast<TiffMemory*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = memory->at;
  if (whence == SEEK_END) base = memory->bytes.size();
  memory->at = base + offset;  // beyond the end, reads give nothing
  return memory->at;
}

int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<TiffMemory*>(handle)->bytes.size(); }

int OnTiffError(TIFF*, void* user_data, const char*, const char* format, va_list arguments) {
  auto* memory = static_cast<TiffMemory*>(user_data);
  if (memory->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    memory->error = text;
  }
  return 1;
}

// Unknown tags and the like do not stop a picture from being shown.
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffDecoder : PictureDecoder {
  explicit TiffDecoder(const TiffCalls& calls) : tiff_calls(calls) {}
  ~TiffDecoder() override {
    if (started) tiff_calls.rGBAImageEnd(&image);
    if (tiff) tiff_calls.close(tiff);
  }

  [[noreturn]] void Fail(const char* fallback) const {
    throw PictureError(std::string("not a readable TIFF: ") +
                       (memory->error.empty() ? fallback : memory->error.c_str()));
  }

  // Whether the picture is RGB or grey, 8 or 16 bits a sample, in strips
  // with its samples side by side: the layouts read line by line.
  bool ReadsByLine() {
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0;
    tiff_calls.getFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    tiff_calls.getFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    tiff_calls.getFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (!tiff_calls.getField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    uint16_t sample_format = SAMPLEFORMAT_UINT;
    tiff_calls.getFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sample_format);
    if (photometric == PHOTOMETRIC_PALETTE && !tiff_calls.isTiled(tiff) && samples == 1 &&
        (bits == 1 || bits == 2 || bits == 4 || bits == 8)) {
      // The colour map's 16-bit entries, rounded as 16-bit samples are.
      uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
      if (!tiff_calls.getField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
      line.palette.resize(3 * 256, 0);
      for (size_t i = 0; i < (size_t(1) << bits); ++i) {
        line.palette[3 * i] = Scale16ToByte(red[i]);
        line.palette[3 * i + 1] = Scale16ToByte(green[i]);
        line.palette[3 * i + 2] = Scale16ToByte(blue[i]);
      }
      line.bits = bits;
      line.samples = 1;
      line.colors = 0;
      return true;
    }
    const int colors = photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_MINISBLACK ? 1 : 0;
    if (colors == 0 || tiff_calls.isTiled(tiff) || planar != PLANARCONFIG_CONTIG || (bits != 8 && bits != 16) ||
        samples < colors || sample_format != SAMPLEFORMAT_UINT)
      return false;
    line.bits = bits;
    line.samples = samples;
    line.colors = colors;
    uint16_t extra_count = 0;
    uint16_t* extra = nullptr;
    if (samples > colors && tiff_calls.getField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0)
      line.unassociated_alpha = extra[0] == EXTRASAMPLE_UNASSALPHA;
    return true;
  }

  void ReadLines(RowSink& sink) {
    const size_t width = size_t(size.width_px);
    const tmsize_t line_bytes = tiff_calls.scanlineSize(tiff);
    if (line_bytes < tmsize_t((width * size_t(line.samples) * size_t(line.bits) + 7) / 8))
      Fail("its lines are shorter than its width");
    std::vector<uint8_t> stored(static_cast<size_t>(line_bytes));
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    const bool wide = line.bits == 16;
    const uint32_t max_value = wide ? 65535 : 255;
    for (uint32_t y = 0; y < uint32_t(size.height_px); ++y) {
      if (tiff_calls.readScanline(tiff, stored.data(), y, 0) < 0) Fail("its pixels cannot be decoded");
      if (!line.palette.empty()) {
        const size_t per_byte = 8 / size_t(line.bits);
        for (size_t x = 0; x < width; ++x) {
          const size_t shift = 8 - size_t(line.bits) * (x % per_byte + 1);
          const size_t index = (size_t(stored[x / per_byte]) >> shift) & ((size_t(1) << line.bits) - 1);
          std::memcpy(&rgb[3 * x], &line.palette[3 * index], 3);
        }
        sink.Row(rgb.data());
        continue;
      }
      const auto sample = [&](size_t x, size_t c) -> uint32_t {
        const size_t at = x * line.samples + c;
        if (!wide) return stored[at];
        uint16_t value;
        std::memcpy(&value, &stored[2 * at], 2);  // libtiff gives the host's byte order
        return value;
      };
      for (size_t x = 0; x < width; ++x) {
        for (size_t c = 0; c < 3; ++c) {
          const uint32_t value = sample(x, line.colors == 3 ? c : 0);
          rgb[3 * x + c] = line.unassociated_alpha ? CompositeOverBlack(value, sample(x, line.colors), max_value)
                           : wide                  ? Scale16ToByte(value)
                                                   : uint8_t(value);
        }
      }
      sink.Row(rgb.data());
    }
  }

  void ReadRows(RowSink& sink) override {
    if (by_line) {
      ReadLines(sink);
      return;
    }
    const size_t width = size_t(size.width_px);
    const uint32_t height = uint32_t(size.height_px);
    uint32_t band = 0;
    if (tiff_calls.isTiled(tiff)) {
      tiff_calls.getField(tiff, TIFFTAG_TILELENGTH, &band);
    } else {
      tiff_calls.getFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &band);
    }
    band = std::clamp<uint32_t>(band, 1, 256);
    band = std::min(band, height);
    std::vector<uint32_t> raster;
    try {
      raster.resize(width * band);
    } catch (const std::bad_alloc&) {
      throw PictureError("not enough memory to decode this TIFF");
    }
    std::vector<uint8_t> rgb(RgbPixelBytes(size.width_px, 1));
    image.req_orientation = ORIENTATION_TOPLEFT;
    for (uint32_t y = 0; y < height; y += band) {
      const uint32_t rows = std::min(band, height - y);
      image.row_offset = int(y);
      image.col_offset = 0;
      if (!tiff_calls.rGBAImageGet(&image, raster.data(), uint32_t(width), rows)) Fail("its pixels cannot be decoded");
      for (uint32_t row = 0; row < rows; ++row) {
        const uint32_t* pixels = raster.data() + size_t(row) * width;
        for (size_t x = 0; x < width; ++x) {
          rgb[3 * x] = uint8_t(TIFFGetR(pixels[x]));
          rgb[3 * x + 1] = uint8_t(TIFFGetG(pixels[x]));
          rgb[3 * x + 2] = uint8_t(TIFFGetB(pixels[x]));
        }
        sink.Row(rgb.data());
      }
    }
  }

  const TiffCalls& tiff_calls;
  std::unique_ptr<TiffMemory> memory = std::make_unique<TiffMemory>();
  TIFF* tiff = nullptr;
  TIFFRGBAImage image{};
  bool started = false;
  bool by_line = false;
  struct {
    int bits = 8, samples = 3, colors = 3;
    bool unassociated_alpha = false;
    std::vector<uint8_t> palette;  // RGB of each colour number, for a palette picture
  } line;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenTiff(PictureStream& stream) {
  std::string why_not;
  const TiffCalls* tiff = FindTiffCalls(why_not);
  if (tiff == nullptr)
    throw PictureError("is a TIFF picture, but libtiff, which reads it, cannot be loaded (" + why_not + ")");
  auto decoder = std::make_unique<TiffDecoder>(*tiff);
  decoder->memory->bytes = ReadToEnd(stream);
  TIFFOpenOptions* options = tiff->openOptionsAlloc();
  if (options == nullptr) throw PictureError("not enough memory to read a TIFF");
  tiff->openOptionsSetErrorHandlerExtR(options, OnTiffError, decoder->memory.get());
  tiff->openOptionsSetWarningHandlerExtR(options, OnTiffWarning, decoder->memory.get());
  // No memory-mapping: the bytes are in memory already, read through ReadMemory.
  decoder->tiff = tiff->clientOpenExt("picture", "rm", decoder->memory.get(), ReadMemory, WriteNothing, SeekMemory,
                                      CloseNothing, SizeOfMemory, nullptr, nullptr, options);
  tiff->openOptionsFree(options);
  if (decoder->tiff == nullptr) decoder->Fail("its header cannot be read");
  uint32_t width = 0, height = 0;
  tiff->getField(decoder->tiff, TIFFTAG_IMAGEWIDTH, &width);
  tiff->getField(decoder->tiff, TIFFTAG_IMAGELENGTH, &height);
  CheckSideLimits(width, height, "the picture");
  decoder->size = {int(width), int(height)};
  uint32_t profile_bytes = 0;
  const void* profile = nullptr;
  if (tiff->getField(decoder->tiff, TIFFTAG_ICCPROFILE, &profile_bytes, &profile) && profile != nullptr)
    decoder->color.icc.assign(static_cast<const uint8_t*>(profile),
                              static_cast<const uint8_t*>(profile) + profile_bytes);
  decoder->by_line = decoder->ReadsByLine();
  if (decoder->by_line) return decoder;
  char why[1024] = "";
  if (!tiff->rGBAImageOK(decoder->tiff, why)) throw PictureError(std::string("not a readable TIFF: ") + why);
  // Begun to stop at the first strip or tile it cannot read.
  if (!tiff->rGBAImageBegin(&decoder->image, decoder->tiff, 1, why))
    throw PictureError(std::string("not a readable TIFF: ") + why);
  decoder->started = true;
  decoder->size = {int(width), int(height)};
  decoder->memory->error.clear();
  return decoder;
}

}  // namespace retroview
