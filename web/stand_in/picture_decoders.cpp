// The page's build has no libpng nor libjpeg: the page decodes PNG and JPEG
// pictures in the browser and hands the core their pixels, so these are
// never reached with a picture the page opened.
#include "picture/decode.h"

namespace retroview {

std::unique_ptr<PictureDecoder> OpenPng(PictureStream&) { throw PictureError("is a PNG, which the browser reads"); }
std::unique_ptr<PictureDecoder> OpenJpeg(PictureStream&) { throw PictureError("is a JPEG, which the browser reads"); }

}  // namespace retroview
