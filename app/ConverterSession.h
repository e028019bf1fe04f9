#ifndef BRASSFINCH_APP_CONVERTER_SESSION_H_
#define BRASSFINCH_APP_CONVERTER_SESSION_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DropProgress.h"
#include "app/JobQueue.h"
#include "app/JobRequest.h"
#include "app/ResultInbox.h"
#include "app/ResultsList.h"
#include "app/TonePlayer.h"
#include "base/Platform.h"
#include "base/SoundOutput.h"

namespace brassfinch {

// What a call on the session changed, for a view to redraw just that.
struct SessionChanges {
  // Lines to take off the front of the list the view shows, then lines to
  // append from the end of ResultsList (the last `lines_added` of it).
  size_t lines_removed = 0;
  size_t lines_added = 0;
  // The chosen line, the preview and its caption, or whether Play can be
  // used.
  bool chosen = false;
  bool preview = false;
  bool play_enabled = false;
  // The progress line's text.
  bool progress = false;
  // The Play button's label or the words on the sound beside it.
  bool sound = false;
  // Line `changed_line` of the list (from 0) has new words.
  bool line_changed = false;
  size_t changed_line = 0;

  bool Any() const {
    return lines_removed || lines_added || chosen || preview || play_enabled ||
           progress || sound || line_changed;
  }
};

// One converter window's state and rules, apart from any toolkit: the
// queue that converts the dropped files one after another on a thread of
// its own, the inbox their results come back through, the progress of the
// drops, the results list and the tune player. A view (the FLTK window, the
// Windows dialog) hands it drops and what the person does, calls Tick on
// its timer, and redraws what the returned changes name from the
// accessors. Used on the window's thread only, except for `wake`.
class ConverterSession {
 public:
  using Clock = DropProgress::Clock;

  // Jobs run on `platform`; ringtones play through `sound` (none: no sound
  // output). `wake` (may be empty) is called on the queue's thread after
  // each result is in the inbox, so that the view can Tick soon; it must
  // not call back into the session.
  ConverterSession(Platform& platform,
                   std::unique_ptr<SoundOutput> sound,
                   std::function<void()> wake);
  // Closes the session (see Close).
  virtual ~ConverterSession();
  ConverterSession(const ConverterSession&) = delete;
  ConverterSession& operator=(const ConverterSession&) = delete;

  // Queues the files of one drop, in order, each with `settings` (read from
  // the window's controls when the drop arrived; their paths are
  // replaced). A drop with files ends the tune that was playing; one
  // without changes nothing.
  SessionChanges Drop(std::vector<std::string> paths,
                      const JobRequest& settings,
                      Clock::time_point now);

  // "Convert again": queues the files of the last drop that brought any
  // once more, each with `settings` (the controls as they are now), their
  // outputs replaced by the same rules as a drop's. Nothing before the
  // first drop.
  SessionChanges ConvertAgain(const JobRequest& settings,
                              Clock::time_point now);
  // Whether there is a drop to convert again.
  bool can_convert_again() const { return !last_drop_.empty(); }

  // Takes the results that arrived into the list, and brings the progress
  // line and the sound's state up to date for `now`.
  SessionChanges Tick(Clock::time_point now);

  // The person chose line `line` of the list (from 0; -1 for none).
  SessionChanges Choose(int line);

  // "Not converted only": the list shows only the lines of files that were
  // not converted, with the drops' summaries, or (false) every line again.
  // The view takes the whole list again.
  SessionChanges ShowNotConvertedOnly(bool only);

  // Play pressed: ends the sound while one starts or plays, else plays the
  // tune of ResultsList::ToneToPlay, if any.
  SessionChanges PressPlay();

  // The types "Save as..." offers for the chosen line, in the order a save
  // dialog lists them (the line's own type first); empty when the line has
  // nothing to save, and "Save as..." is then not to be used.
  std::vector<OutputType> SaveTypes() const;
  // The file name a save dialog starts with: the source's name with the
  // extension of `type`, in the source's folder.
  std::string SavePathFor(OutputType type) const;
  // "Save as..." on the chosen line: writes its logo or tune at `path`, as
  // the type its extension names among SaveTypes(), else as `type` (the
  // dialog's filter) with that type's extension added. The line then says
  // what was saved, or why nothing was.
  SessionChanges SaveChosenAs(std::string path, OutputType type);

  // The window is closing: the file under way is abandoned at its next
  // block of rows, no other is started, and the sound ends. Safe to call
  // again.
  void Close();

  // Files queued and not yet finished, the one under way included.
  size_t Pending() const { return queue_.Pending(); }
  // What a view asks before it closes (Close, Escape, the window's close
  // box) while files are still to convert: "312 files not converted
  // yet.\nClose anyway?". Empty when the queue is empty, and the window
  // closes without asking.
  std::string CloseQuestion() const;

  const ResultsList& results() const { return results_; }
  // The progress line's text; empty while the line is hidden.
  const std::string& progress_text() const { return progress_text_; }
  // "Stop" while a tune starts or plays, else "Play".
  const char* play_label() const { return busy_ ? "Stop" : "Play"; }
  // The player's words on the sound: "", "playing", "no sound output", ...
  const std::string& sound_words() const { return sound_words_; }
  Platform& platform() { return platform_; }

 private:
  // Brings the sound's label and words up to date; 1 when they changed.
  bool UpdateSound();

  Platform& platform_;
  ResultInbox inbox_;
  TonePlayer player_;
  DropProgress progress_;
  ResultsList results_;
  std::string progress_text_;
  bool busy_ = false;
  std::string sound_words_;
  // The drops not yet finished, oldest first, each with its count of files,
  // how many of them are in and were converted, and how much of each path
  // its lines leave out (SharedFolderLength).
  struct DropTally {
    size_t files;
    size_t finished;
    size_t converted;
    size_t left_out;
  };
  std::deque<DropTally> drops_;
  // The paths of the last drop that brought any.
  std::vector<std::string> last_drop_;
  // Last, so that it ends first: its thread calls into the inbox.
  JobQueue queue_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_CONVERTER_SESSION_H_
