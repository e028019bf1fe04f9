/*
 * Holds the rows of a results view and the choices made in it. `results_` and `lines_` run in
 * step, one line to a result, while `shown_` lists the places in them that pass the filter.
 * Callers count lines by position in `shown_`, but `chosen_` is a place among all kept results, so
 * methods convert between the two. A new row makes room first, is then appended to both lists, and
 * only then shown; dropping a row or changing the filter rebuilds `shown_`.
 */
#include "app/ResultsList.h"

#include <cstddef>
#include <utility>

#include "app/ResultText.h"
#include "base/PathNames.h"

namespace brassfinch {

bool ResultsList::IsShown(size_t at) const {
  // A summary is a line without a source, and is shown with the files that
  // were not converted.
  return !not_converted_only_ || results_[at].source.empty() ||
         !IsConverted(results_[at]);
}

void ResultsList::FindShown() {
  shown_.clear();
  for (size_t at = 0; at < results_.size(); ++at) {
    if (IsShown(at))
      shown_.push_back(at);
  }
}

void ResultsList::set_not_converted_only(bool only) {
  not_converted_only_ = only;
  FindShown();
  // A line that is not shown is not chosen: nothing hidden is played or
  // saved.
  if (chosen_ >= 0 && !IsShown(static_cast<size_t>(chosen_)))
    chosen_ = -1;
}

// Turns the kept place back into a shown position by searching; with nothing chosen, -1 matches no
// entry.
int ResultsList::chosen() const {
  for (size_t line = 0; line < shown_.size(); ++line) {
    if (static_cast<int>(shown_[line]) == chosen_)
      return static_cast<int>(line);
  }
  return -1;
}

// Picks the oldest converted result. If the 200 kept are all summaries or unconverted files, the
// search runs to the end and place 0 goes instead.
int ResultsList::MakeRoom() {
  if (results_.size() < kShownResults)
    return 0;
  // A summary counts as kept.
  size_t at = 0;
  while (at < results_.size() &&
         (results_[at].source.empty() || !IsConverted(results_[at])))
    ++at;
  if (at == results_.size())
    at = 0;
  // Must be worked out before the erasing below, while the places in `shown_` still match the
  // results.
  int dropped = 0;
  if (IsShown(at))
    dropped = !shown_.empty() && shown_.front() == at ? 1 : 2;
  results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(at));
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  // Places after the dropped one move down by one: with 3 dropped, a chosen 7 becomes 6 and still
  // means the same result.
  if (chosen_ == static_cast<int>(at))
    chosen_ = -1;
  else if (chosen_ > static_cast<int>(at))
    --chosen_;
  FindShown();
  return dropped;
}

// Needs the new result already in `results_`: on an empty list the subtraction would wrap. A row
// the filter hides leaves the earlier choice as it is.
void ResultsList::ShowNewest() {
  const size_t newest = results_.size() - 1;
  if (!IsShown(newest))
    return;
  shown_.push_back(newest);
  chosen_ = static_cast<int>(newest);
}

int ResultsList::AddSummary(std::string line) {
  const int dropped = MakeRoom();
  // The blank result keeps both lists in step, and its empty source is what marks the row as a
  // summary.
  results_.emplace_back();
  lines_.push_back(std::move(line));
  ShowNewest();
  return dropped;
}

int ResultsList::Add(JobResult result, std::string line) {
  const int dropped = MakeRoom();
  results_.push_back(std::move(result));
  lines_.push_back(std::move(line));
  ShowNewest();
  // Reads the stored result, since the argument has been moved from. The preview and Play follow a
  // new result even when the filter hides its line.
  if (ShowsLogo(results_.back()))
    ShowLogo(results_.back());
  if (ToneToPlay())
    play_enabled_ = 1;
  return dropped;
}

int ResultsList::Choose(int line) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  chosen_ = line >= 0 && static_cast<size_t>(line) < shown_.size()
                ? static_cast<int>(shown_[static_cast<size_t>(line)])
                : -1;
  if (chosen_ < 0 || !ShowsLogo(results_[static_cast<size_t>(chosen_)]))
    return 0;
  ShowLogo(results_[static_cast<size_t>(chosen_)]);
  return 1;
}

std::string ResultsList::WholePath(size_t index) const {
  const std::string& source = Result(index).source;
  return source.empty() ? std::string() : ShownName(source);
}

std::string ResultsList::CopyText(bool all) const {
  std::string text;
  if (!all) {
    const int line = chosen();
    return line < 0 ? text : Line(static_cast<size_t>(line)) + "\n";
  }
  for (size_t line = 0; line < size(); ++line)
    text += Line(line) + "\n";
  return text;
}

void ResultsList::ShowLogo(const JobResult& result) {
  // Copies the logo, so the preview outlives the result it came from.
  logo_ = result.details.logo;
  has_logo_ = true;
  caption_ = result.source.empty()
                 ? DescribeLogo(logo_)
                 : ShownName(FileNameOf(style_, result.source)) + ": " +
                       DescribeLogo(logo_);
}

int ResultsList::ShownZoom(int32_t room_width, int32_t room_height) const {
  if (!has_logo_)
    return 0;
  return PreviewZoom(logo_.width, logo_.height, room_width, room_height);
}

// The pointer leads into `results_`, so use it before a further Add, which may erase that result.
const JobResult* ResultsList::ResultToSave() const {
  if (chosen_ < 0)
    return nullptr;
  const JobResult& result = results_[static_cast<size_t>(chosen_)];
  if (result.details.kind == JobDetails::Kind::kNone || !IsConverted(result))
    return nullptr;
  return &result;
}

void ResultsList::AddToLine(size_t index, const std::string& words) {
  // An index past the shown lines is ignored.
  if (index < shown_.size())
    lines_[shown_[index]] += words;
}

const JobResult* ResultsList::ToneToPlay() const {
  if (chosen_ >= 0 && PlaysTone(results_[static_cast<size_t>(chosen_)]))
    return &results_[static_cast<size_t>(chosen_)];
  // Searches from the newest back through all kept results, hidden ones too, so Play can work
  // while the filter shows only failures.
  for (auto it = results_.rbegin(); it != results_.rend(); ++it) {
    if (PlaysTone(*it))
      return &*it;
  }
  return nullptr;
}

}  // namespace brassfinch
