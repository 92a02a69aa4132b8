// What the package's files say of the picture formats, made from the one
// table of them at build time: `mime-types` the MIME types the viewer opens
// (the desktop entry's MimeType), `description` the package description's
// first paragraph.
#include <cstdio>
#include <string>
#include <string_view>

#include "format/picture_formats.h"
#include "io/filled_text.h"

namespace {

std::string MimeTypes() {
  std::string types;
  for (const retroview::PictureFormat& format : retroview::kPictureFormats)
    if (format.opened)
      for (const std::string_view type : format.mime_types)
        if (!type.empty()) types.append(type).append(";");
  return types + "\n";
}

// Lines of at most 72 characters, as Debian shows a description.
std::string Description() {
  std::string formats = retroview::OpenedFormats();
  return retroview::FilledParagraph(
      "retroview shows " + formats +
          " and raw RGB pictures the way the classic PC graphics adapters showed them: Hercules and CGA in black "
          "and white by ordered dithering, EGA and VGA in sixteen colours (taken from the picture, or in fixed red, "
          "green and blue stripes), and VGA 320x200 in 256 colours taken from the picture.",
      72);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view asked = argc == 2 ? argv[1] : "";
  std::string text;
  if (asked == "mime-types")
    text = MimeTypes();
  else if (asked == "description")
    text = Description();
  else
    return 2;
  std::fputs(text.c_str(), stdout);
  return 0;
}
