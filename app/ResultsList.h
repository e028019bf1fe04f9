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
// their lines, newest last; which of them are shown (all, or only those of
// files that were not converted); the chosen line; the logo in the preview
// with its caption; and which ringtone Play plays. Views draw from it and
// tell it what the person chose; it is used on the window's thread only.
// Lines are counted among those shown.
class ResultsList {
 public:
  virtual ~ResultsList() = default;

  // Appends a result with its line and chooses that line when it is
  // shown. Beyond kShownResults a line goes: the oldest of a file that was
  // converted, so that the files that were not, and the summaries, stay
  // while there are others to drop; else the oldest line. The preview
  // takes the result's logo when one was written. 0 when no shown line was
  // dropped, 1 when the first shown line was, 2 when a later one was.
  int Add(JobResult result, std::string line);

  // Appends the summary of a drop (DescribeDropSummary), a line without a
  // file, kept as a result that was not converted is. The same return.
  int AddSummary(std::string line);

  // The source's file name with its kind and size: "shop.bmp: startup
  // graphic 84 × 48", as the preview's caption reads. Paths are spelt as
  // `style` says.
  void set_path_style(const PathStyle& style) { style_ = style; }

  // The person chose line `line` (from 0; -1 or past the end for none).
  // The preview takes the line's logo when it has one and keeps the one it
  // had otherwise. 1 when the preview changed.
  int Choose(int line);

  // Shows only the lines of files that were not converted, and the
  // summaries, or (false) every line. The chosen line stays chosen when it
  // is still shown.
  void set_not_converted_only(bool only);
  bool not_converted_only() const { return not_converted_only_; }

  // The lines shown, newest last.
  size_t size() const { return shown_.size(); }
  const std::string& Line(size_t index) const { return lines_[shown_[index]]; }
  const JobResult& Result(size_t index) const {
    return results_[shown_[index]];
  }
  // The chosen line, -1 for none.
  int chosen() const;
  // The whole path of line `index`'s source, as a line shows a name; ""
  // for a summary.
  std::string WholePath(size_t index) const;
  // What Copy puts on the clipboard: the chosen line (nothing when none is
  // chosen), or with `all` every line shown, each ended by "\n".
  std::string CopyText(bool all) const;

  // The logo the preview shows: the last one a chosen or added line had;
  // null before any. It stays when its line is dropped.
  const LogoDetails* ShownLogo() const { return has_logo_ ? &logo_ : nullptr; }
  // Its file's name, kind and size in words, "" before any.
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

  // The result "Save as..." writes again: the chosen line's, when its logo
  // or tune was written; null otherwise.
  const JobResult* ResultToSave() const;
  // Adds `words` to the end of line `index`: what became of it since.
  void AddToLine(size_t index, const std::string& words);

 private:
  void ShowLogo(const JobResult& result);
  // Makes room for one more line; the return of Add.
  int MakeRoom();
  // Whether the kept result at `at` is among the lines shown.
  bool IsShown(size_t at) const;
  // Appends the newest kept result to the lines shown, and chooses it,
  // when it is shown.
  void ShowNewest();
  // Finds the places of the lines shown again.
  void FindShown();

  // Every kept result and its line, and the places in them of those
  // shown, in order.
  std::deque<JobResult> results_;
  std::deque<std::string> lines_;
  std::deque<size_t> shown_;
  bool not_converted_only_ = false;
  // The place of the chosen result among all kept, -1 for none.
  int chosen_ = -1;
  bool has_logo_ = false;
  LogoDetails logo_;
  std::string caption_;
  int play_enabled_ = 0;
  PathStyle style_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_RESULTS_LIST_H_
