#include "app/ResultsList.h"

#include <cstddef>
#include <utility>

#include "app/ResultText.h"
#include "base/PathNames.h"

namespace brassfinch {

int ResultsList::MakeRoom() {
  if (results_.size() < kShownResults)
    return 0;
  // A summary is a line without a source, and counts as kept.
  size_t at = 0;
  while (at < results_.size() &&
         (results_[at].source.empty() || !IsConverted(results_[at])))
    ++at;
  if (at == results_.size())
    at = 0;
  results_.erase(results_.begin() + static_cast<std::ptrdiff_t>(at));
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  return at == 0 ? 1 : 2;
}

int ResultsList::AddSummary(std::string line) {
  const int dropped = MakeRoom();
  results_.emplace_back();
  lines_.push_back(std::move(line));
  chosen_ = static_cast<int>(results_.size()) - 1;
  return dropped;
}

int ResultsList::Add(JobResult result, std::string line) {
  const int dropped = MakeRoom();
  results_.push_back(std::move(result));
  lines_.push_back(std::move(line));
  chosen_ = static_cast<int>(results_.size()) - 1;
  if (ShowsLogo(results_.back()))
    ShowLogo(results_.back());
  if (ToneToPlay())
    play_enabled_ = 1;
  return dropped;
}

int ResultsList::Choose(int line) {
  chosen_ =
      line >= 0 && static_cast<size_t>(line) < results_.size() ? line : -1;
  if (chosen_ < 0 || !ShowsLogo(results_[static_cast<size_t>(chosen_)]))
    return 0;
  ShowLogo(results_[static_cast<size_t>(chosen_)]);
  return 1;
}

void ResultsList::ShowLogo(const JobResult& result) {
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

const JobResult* ResultsList::ResultToSave() const {
  if (chosen_ < 0)
    return nullptr;
  const JobResult& result = results_[static_cast<size_t>(chosen_)];
  if (result.details.kind == JobDetails::Kind::kNone || !IsConverted(result))
    return nullptr;
  return &result;
}

void ResultsList::AddToLine(size_t index, const std::string& words) {
  if (index < lines_.size())
    lines_[index] += words;
}

const JobResult* ResultsList::ToneToPlay() const {
  if (chosen_ >= 0 && PlaysTone(results_[static_cast<size_t>(chosen_)]))
    return &results_[static_cast<size_t>(chosen_)];
  for (auto it = results_.rbegin(); it != results_.rend(); ++it) {
    if (PlaysTone(*it))
      return &*it;
  }
  return nullptr;
}

}  // namespace brassfinch
