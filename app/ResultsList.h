#ifndef BRASSFINCH_APP_RESULTS_LIST_H_
#define BRASSFINCH_APP_RESULTS_LIST_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "app/JobRequest.h"

namespace brassfinch {

// The results a window keeps in its list; older ones are dropped first.
inline constexpr size_t kShownResults = 200;

// The largest whole zoom at which a logo of `width` x `height` fits into
// `room_width` x `room_height` pixels, at least 1; 0 for a logo without
// pixels. A preview draws it so.
constexpr int PreviewZoom(int32_t width,
                          int32_t height,
                          int32_t room_width,
                          int32_t room_height) {
  if (width <= 0 || height <= 0)
    return 0;
  const int32_t zoom = std::min(room_width / width, room_height / height);
  return zoom > 1 ? zoom : 1;
}

// What a results area shows, apart from any toolkit: the kept results with
// their lines, newest last; the chosen line; the logo in the preview with
// its caption; and which ringtone Play plays. Views draw from it and tell
// it what the person chose; it is used on the window's thread only.
class ResultsList {
 public:
  virtual ~ResultsList() = default;

  // Appends a result with its line and chooses that line. Beyond
  // kShownResults the oldest result is dropped first. The preview takes
  // the result's logo when one was written. 1 when the oldest was dropped.
  int Add(JobResult result, std::string line);

  // The person chose line `line` (from 0; -1 or past the end for none).
  // The preview takes the line's logo when it has one and keeps the one it
  // had otherwise. 1 when the preview changed.
  int Choose(int line);

  size_t size() const { return results_.size(); }
  const std::string& Line(size_t index) const { return lines_[index]; }
  const JobResult& Result(size_t index) const { return results_[index]; }
  // The chosen line, -1 for none.
  int chosen() const { return chosen_; }

  // The logo the preview shows: the last one a chosen or added line had;
  // null before any. It stays when its line is dropped.
  const LogoDetails* ShownLogo() const { return has_logo_ ? &logo_ : nullptr; }
  // Its kind and size in words, "" before any.
  const std::string& caption() const { return caption_; }
  // The zoom at which the preview draws it into `room_width` x
  // `room_height` pixels; 0 with none.
  int ShownZoom(int32_t room_width, int32_t room_height) const;

  // The result whose ringtone Play plays: the one on the chosen line, else
  // the last ringtone written; null when there is none.
  const JobResult* ToneToPlay() const;
  // 1 once any result had a ringtone to play: Play stays usable from then
  // on.
  int play_enabled() const { return play_enabled_; }

 private:
  void ShowLogo(const JobResult& result);

  std::deque<JobResult> results_;
  std::deque<std::string> lines_;
  int chosen_ = -1;
  bool has_logo_ = false;
  LogoDetails logo_;
  std::string caption_;
  int play_enabled_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_RESULTS_LIST_H_
