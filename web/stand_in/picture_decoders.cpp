// The page's build has none of the picture libraries: the page decodes PNG,
// JPEG, GIF, WebP and AVIF in the browser and hands the core their pixels,
// so the first four are never reached with a picture the page opened. TIFF
// and HEIC the browser does not read either.
#include "picture/decode.h"

namespace retroview {

std::unique_ptr<PictureDecoder> OpenPng(PictureStream&) { throw PictureError("is a PNG the browser could not read"); }
std::unique_ptr<PictureDecoder> OpenJpeg(PictureStream&) { throw PictureError("is a JPEG the browser could not read"); }
std::unique_ptr<PictureDecoder> OpenGif(PictureStream&, int) {
  throw PictureError("is a GIF the browser could not read");
}
std::unique_ptr<PictureDecoder> OpenWebp(PictureStream&) { throw PictureError("is a WebP the browser could not read"); }
std::unique_ptr<PictureDecoder> OpenTiff(PictureStream&) {
  throw PictureError("is a TIFF picture, which the page does not read (the viewer itself does)");
}
std::unique_ptr<PictureDecoder> OpenHeif(PictureStream&, PictureKind kind) {
  throw PictureError(std::string("is a ") + std::string(PictureKindName(kind)) +
                     " picture the browser could not read (the viewer itself reads it)");
}

}  // namespace retroview
