/*
 * Makes canvases of a loaded picture: the original alone, or a contact sheet of it in every mode.
 * The sheet takes the mode screens from the cache and the original from OriginalOf, and a tile
 * that cannot be drawn carries its reason instead of stopping the rest.
 */
#include "show/picture_frames.h"

#include <vector>

#include "picture/input_stream.h"
#include "picture/picture_reading.h"

namespace retroview {

Result<Canvas> OriginalOf(LoadedPicture& picture, Screen screen) {
  // Checked first, so that a picture that failed to load is not read again by SourceForScreen.
  if (!picture.load_failure.empty()) return Failure{picture.load_failure};
  const ScreenFacts& facts = FactsOf(screen);
  const Result<PictureSource> source = SourceForScreen(picture, facts);
  if (!source) return Failure{source.why()};
  if (source->memory != nullptr) return OriginalCanvas(*source->memory, facts.width_px, facts.height_px);
  // An RGB file on the disk, which the road reads as it comes.
  return ReadingPicture(picture.signal_fd, "not enough memory to read it", [&]() -> Result<Canvas> {
    PictureStream stream;
    OpenPictureStream(source->path, picture.signal_fd, stream);
    return OriginalCanvas(ReadToEnd(stream), facts.width_px, facts.height_px);
  });
}

Canvas SheetOfPicture(ScreenCache& cache, size_t picture, MonitorTint tint, const StudioFonts& fonts, int width,
                      int height) {
  // One tile more than there are modes: the last is the original's.
  std::vector<SheetTileContent> tiles(kModes.size() + 1);
  for (const ModeFacts& mode : kModes) {
    const DrawnScreen& drawn = cache.Screen(picture, mode);
    // Placed by the mode's index, which never reaches the extra last tile.
    SheetTileContent& tile = tiles[IndexOfMode(mode)];
    if (drawn.screen)
      tile.picture = ScreenColors(*drawn.screen, tint);
    else
      tile.failure = drawn.failure;
  }
  // The original is fitted on the cache's own picture, so the file SourceForScreen stores in
  // `fitted` is there for the next call.
  if (Result<Canvas> original = OriginalOf(cache.Pictures()[picture], kOriginalScreen))
    tiles.back().picture = std::move(*original);
  else
    tiles.back().failure = original.why();
  const SheetGeometry sheet = PlanSheet(width, height, static_cast<int>(tiles.size()), fonts);
  return ContactSheet(sheet, tiles, fonts, width, height);
}

}  // namespace retroview
