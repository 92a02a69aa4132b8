#pragma once
// The screens of a list of pictures, each drawn in a mode the first time it
// is asked for and kept, the others of the picture shown drawn ahead on
// threads: what every front end that steps through modes shows from. Screens
// are kept for the few pictures shown last, so that going through a folder
// of hundreds does not hold them all.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "format/modes.h"
#include "io/interrupts.h"
#include "pc/hardware/video_adapter.h"
#include "show/load_picture.h"
#include "show/request.h"
#include "show/screens_ahead.h"

namespace retroview {

// One picture in one mode (of an animation, the frame the picture is
// fitted for, treatment.frame; of text art taller than a screen, the rows
// from treatment.text_rows.first_row): the screen the road left, or why
// there is none.
struct DrawnScreen {
  std::optional<VideoAdapter> screen;
  std::string failure;
};

// Told the first time a picture cannot be shown in a mode, with the reason.
using ScreenFailed = std::function<void(const LoadedPicture& picture, const ModeFacts& mode, const std::string& why)>;

class ScreenCache {
 public:
  // `threads` draw ahead (0: nothing is drawn ahead); a screen drawn on
  // the caller's own thread, which waits for it, is drawn on
  // `threads_here`, and `interrupts` end that drawing.
  ScreenCache(std::vector<LoadedPicture>& pictures, ShowRequest request, const Interrupts& interrupts, int threads,
              int threads_here, ScreenFailed failed = {});

  std::vector<LoadedPicture>& Pictures() { return pictures_; }
  const ShowRequest& Request() const { return request_; }

  // The screen of the picture in the mode, in the request's look.
  const DrawnScreen& Screen(size_t picture, const ModeFacts& mode);
  // Whether the screen is drawn already, or being drawn ahead.
  bool Has(size_t picture, const ModeFacts& mode) const;
  // The picture's other modes queued to be drawn ahead, in the order the
  // mode key steps through them from `shown`, fitted first in one reading.
  // Never a picture read as it comes (a FIFO): that read could wait for
  // ever, and only the caller's thread looks for signals.
  void DrawAhead(size_t picture, const ModeFacts& shown);
  // Whether the picture's screens in this look were queued already.
  bool DrawnAhead(size_t picture) const;
  // The next frames of an animation, from the one it is fitted for now,
  // queued to be drawn in the mode; the screens of frames farther from it
  // are forgotten.
  void DrawFramesAhead(size_t picture, const ModeFacts& mode);

  // A new palette rule or dither: screens drawn in it from now on, those of
  // the other looks kept for coming back unless `keep_others` is false.
  void SetLook(const PictureLook& look, bool keep_others);
  // A new fitting (adjustments, cover) fits every picture anew, and every
  // screen is drawn anew: the adjustments are made to the fitted picture,
  // before it is laid on black or cropped. Each picture keeps its frame.
  void SetFitting(const Treatment& treatment);

  // A picture added to the list, fitted and adjusted as the others are.
  LoadedPicture& Add(LoadedPicture picture);

 private:
  using Key = ScreenKey;
  void KeepRecent(size_t picture);
  Key KeyOf(size_t picture, const ModeFacts& mode) const;
  Key KeyOf(size_t picture, const ModeFacts& mode, int frame) const;

  std::vector<LoadedPicture>& pictures_;
  ShowRequest request_;
  const Interrupts& interrupts_;
  int threads_here_;
  ScreenFailed failed_;
  ScreensAhead ahead_;
  std::map<Key, DrawnScreen> drawn_;
  std::deque<size_t> recent_;  // whose screens are kept, the one shown last first
  // The looks screens were drawn in, by the number that keys their screens:
  // a look not seen before, or after new adjustments, gets a new one.
  std::vector<std::pair<PictureLook, uint64_t>> looks_;
  uint64_t generation_ = 0;  // the request's look's number
  uint64_t next_generation_ = 1;
  std::optional<std::pair<size_t, uint64_t>> drawn_ahead_for_;
};

}  // namespace retroview
