/*
 * Carries files from a drop to the lines a view shows. Drop turns paths into requests, puts the
 * drop's tally at the back of drops_ and hands the requests to the queue, whose thread puts each
 * result in the inbox. Tick empties the inbox on the window's thread and counts each result
 * towards the tally at the front. What changed goes back as a SessionChanges, whose line counts a
 * view applies to its own copy of the list.
 */
#include "app/ConverterSession.h"

#include <algorithm>
#include <utility>

#include "app/ResultText.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/PathNames.h"

namespace brassfinch {

ConverterSession::ConverterSession(Platform& platform,
                                   std::unique_ptr<SoundOutput> sound,
                                   std::function<void()> wake)
    : platform_(platform),
      player_(std::move(sound)),
      queue_(platform, [this, wake = std::move(wake)](const JobResult& result) {
        // Runs on the queue's thread. The result goes in before the wake, or the Tick it brings on
        // could find the inbox empty.
        if (inbox_.Put(result) && wake)
          wake();
      }) {
  results_.set_path_style(platform.Paths());
}

ConverterSession::~ConverterSession() {
  Close();
}

std::string ConverterSession::CloseQuestion() const {
  const size_t pending = Pending();
  if (pending == 0)
    return {};
  return GroupedNumber(pending) + (pending == 1 ? " file" : " files") +
         " not converted yet.\nClose anyway?";
}

void ConverterSession::Close() {
  queue_.Stop();
  player_.Stop();
}

SessionChanges ConverterSession::Drop(std::vector<std::string> paths,
                                      const JobRequest& settings,
                                      Clock::time_point now) {
  SessionChanges changes;
  if (paths.empty())
    return changes;
  // Copied before the loop moves the strings out of `paths`; the tally below needs them whole to
  // measure the shared folder.
  last_drop_ = paths;
  std::vector<JobRequest> requests;
  requests.reserve(paths.size());
  for (std::string& path : paths) {
    requests.push_back(settings);
    requests.back().path = std::move(path);
    // Every drop, a Convert again too, starts with no output taken: the
    // queue gives it claims of its own.
    requests.back().claims = nullptr;
  }
  // A new drop ends the tune that was playing.
  player_.Stop();
  changes.sound = UpdateSound();
  progress_.FilesAdded(requests.size(), now);
  // The count is taken before the next statement moves `requests` away. Tallies join at the back,
  // since Tick works from the oldest at the front.
  drops_.push_back({requests.size(), 0, 0,
                    SharedFolderLength(platform_.Paths(), last_drop_)});
  queue_.Add(std::move(requests));
  return changes;
}

// Drop takes its paths by value, so it works on a copy and can assign last_drop_ anew. Before the
// first drop the copy is empty and Drop returns at once.
SessionChanges ConverterSession::ConvertAgain(const JobRequest& settings,
                                              Clock::time_point now) {
  return Drop(last_drop_, settings, now);
}

SessionChanges ConverterSession::Tick(Clock::time_point now) {
  SessionChanges changes;
  const size_t before = results_.size();
  const int play_enabled = results_.play_enabled();
  size_t taken = 0;
  // Lines taken off the front of those shown, and whether one went from
  // further in.
  size_t front_removed = 0;
  bool reordered = false;
  // `dropped` is 1 for a line off the front and 2 for one from further in; other values count as
  // nothing.
  auto count = [&](int dropped) {
    front_removed += dropped == 1 ? 1 : 0;
    reordered = reordered || dropped == 2;
  };
  // Every result since the last tick, in one go: a view adds their lines
  // in bulk.
  for (JobResult& result : inbox_.TakeAll()) {
    changes.preview = changes.preview || ShowsLogo(result);
    // Read now, as is the line's text, because Add below takes `result` by move.
    const int converted = IsConverted(result);
    // Results come in the order of the drops.
    std::string line = drops_.empty()
                           ? DescribeResult(platform_.Paths(), result)
                           : DescribeResult(platform_.Paths(), result,
                                            drops_.front().left_out);
    count(results_.Add(std::move(result), std::move(line)));
    progress_.FileFinished();
    ++taken;
    if (drops_.empty())
      continue;
    // The drop this file belongs to: its summary once its last file is in.
    DropTally& drop = drops_.front();
    ++drop.finished;
    drop.converted += static_cast<size_t>(converted);
    // A drop of one file gets no summary. The tally is popped only after its last use, as `drop`
    // refers to it; the next result then counts for the drop behind it.
    if (drop.finished == drop.files) {
      if (drop.files > 1)
        count(results_.AddSummary(
            DescribeDropSummary(drop.files, drop.converted)));
      drops_.pop_front();
    }
  }
  if (taken > 0) {
    // A line that went from the middle changes lines the view has: it
    // takes the whole list again. Else the lines it had lose those taken
    // off the front, and the rest are new.
    changes.lines_removed =
        reordered ? before : std::min(front_removed, before);
    // With 10 lines before, 3 results in and 2 lines off the front, the list holds 11: 2 are
    // removed and 11 - (10 - 2) = 3 added. The min above covers a tick that also drops lines it
    // brought in itself, which the view never had.
    changes.lines_added = results_.size() - (before - changes.lines_removed);
    changes.chosen = true;
    changes.play_enabled = results_.play_enabled() != play_enabled;
  }
  uint64_t done = 0, total = 0;
  queue_.Progress(&done, &total);
  std::string text = progress_.Text(done, total, now);
  // Equal text is not reported, so a timer's many Ticks do not redraw the line for nothing.
  if (text != progress_text_) {
    progress_text_ = std::move(text);
    changes.progress = true;
  }
  changes.sound = UpdateSound();
  return changes;
}

SessionChanges ConverterSession::Choose(int line) {
  SessionChanges changes;
  const int before = results_.chosen();
  changes.preview = results_.Choose(line) != 0;
  changes.chosen = results_.chosen() != before;
  return changes;
}

SessionChanges ConverterSession::ShowNotConvertedOnly(bool only) {
  SessionChanges changes;
  if (only == results_.not_converted_only())
    return changes;
  // The sizes on either side of the switch replace the whole list: 12 lines of which 3 stay give
  // 12 removed and 3 added.
  changes.lines_removed = results_.size();
  results_.set_not_converted_only(only);
  changes.lines_added = results_.size();
  changes.chosen = true;
  return changes;
}

SessionChanges ConverterSession::PressPlay() {
  if (player_.Busy()) {
    player_.Stop();
  } else if (const JobResult* result = results_.ToneToPlay()) {
    player_.Play(result->details.tone);
  }
  SessionChanges changes;
  changes.sound = UpdateSound();
  return changes;
}

std::vector<OutputType> ConverterSession::SaveTypes() const {
  const JobResult* result = results_.ResultToSave();
  return result ? SaveTypesFor(result->details) : std::vector<OutputType>();
}

std::string ConverterSession::SavePathFor(OutputType type) const {
  const JobResult* result = results_.ResultToSave();
  std::string path;
  if (!result ||
      !MakeOutputPathIn(platform_.Paths(), result->source.c_str(),
                        std::string(), OutputTypeInfo(type).extension, &path))
    return std::string();
  return path;
}

SessionChanges ConverterSession::SaveChosenAs(std::string path,
                                              OutputType type) {
  SessionChanges changes;
  const JobResult* result = results_.ResultToSave();
  if (!result || path.empty())
    return changes;
  const std::vector<OutputType> offered = SaveTypesFor(result->details);
  const char* extension = FindExtension(platform_.Paths(), path.c_str());
  const OutputTypeRow* named = extension ? FindOutputType(extension) : nullptr;
  // An extension that names an offered type beats the dialog's filter. Any other stays part of the
  // name: "a.xyz" with a type of ".dat" becomes "a.xyz.dat".
  if (named &&
      std::find(offered.begin(), offered.end(), named->type) != offered.end())
    type = named->type;
  else
    path += OutputTypeInfo(type).extension;
  JobControl control;
  // Taken once the extension is settled, so that the line names the path really used.
  const std::string name = FileNameOf(platform_.Paths(), path);
  std::string words;
  if (SaveOutputAs(platform_, result->details, type, OutputSettings(), path,
                   &control))
    words = "; saved as " + name;
  else
    words = "; " + name + " not saved, " +
            (control.reason() ? control.reason() : kReasonNotSaved);
  changes.line_changed = true;
  changes.changed_line = static_cast<size_t>(results_.chosen());
  results_.AddToLine(changes.changed_line, words);
  return changes;
}

// Asks the player afresh on each call, so a tune that ends by itself shows at the next Tick. A
// change in either the busy state or the words is reported once, then remembered.
bool ConverterSession::UpdateSound() {
  const bool busy = player_.Busy() != 0;
  std::string words = PlayerStateWords(player_.state());
  if (busy == busy_ && words == sound_words_)
    return false;
  busy_ = busy;
  sound_words_ = std::move(words);
  return true;
}

}  // namespace brassfinch
