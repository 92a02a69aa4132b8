/*
 * Peeks at the start of the named file, classifies it, and writes at most one notice, naming the
 * kind and the command to run next.
 */
#include "control/picture_hint.h"

#include <cstdint>
#include <span>

#include "format/picture_formats.h"
#include "format/picture_kinds.h"
#include "io/host_line.h"
#include "io/shell_word.h"
#include "io/shown_text.h"

namespace retroview {

void HintAtOtherPicture(Pc& pc, const std::string& name) {
  uint8_t start[kPictureKindBytes];
  const DosFileStart found = DosPeekStart(name, start, sizeof start);
  if (found.bytes == 0) return;
  // The span ends at found.bytes, since a file shorter than the buffer leaves the rest of start
  // uninitialised.
  const PictureKind kind = PictureKindOf(std::span<const uint8_t>(start, found.bytes), found.file_size);
  // An RGB file is what the prompt asked for; video also passes without a notice.
  if (kind == PictureKind::rgb || kind == PictureKind::video) return;
  const std::string shown = ShownText(name);
  // "an IFF picture"; the others' lines stay as they always were.
  const char* const article = kind == PictureKind::ilbm ? " is an " : " is a ";
  HostNotice(pc, ProgramLine(shown + article + std::string(PictureKindName(kind)) + " picture, not an RGB file; " +
                             (CommandLineOpens(kind) ? "to view it, run: retroview " + ShellWord(name)
                                                     : "convert it to PNG first, then run: retroview picture.png")));
}

}  // namespace retroview
