#include "app/ResultText.h"

#include "base/PathNames.h"

namespace brassfinch {
namespace {

// What was written, in words: the logo's kind and size or the tone.
std::string WhatWasWritten(const JobDetails& details) {
  switch (details.kind) {
    case JobDetails::Kind::kLogo:
      return DescribeLogo(details.logo);
    case JobDetails::Kind::kTone:
      return DescribeTone(details.tone);
    case JobDetails::Kind::kNone:
      break;
  }
  return std::string();
}

// "blank logo" for a logo output, "empty ringtone" for a ringtone.
const char* NothingWritten(const JobDetails& details) {
  return details.kind == JobDetails::Kind::kTone ? "empty" : "blank";
}

}  // namespace

const char* LogoKindWords(LogoKind kind) {
  switch (kind) {
    case LogoKind::Network:
      break;
    case LogoKind::Group:
      return "group graphic";
    case LogoKind::Startup:
      return "startup graphic";
    case LogoKind::Logo3210:
      return "3210 logo";
  }
  return "network logo";
}

std::string DescribeLogo(const LogoDetails& logo) {
  return std::string(LogoKindWords(logo.kind)) + " " +
         std::to_string(logo.width) + " \xC3\x97 " +
         std::to_string(logo.height);
}

std::string DescribeTone(const ToneDetails& tone) {
  auto counted = [](int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  return tone.name + ": " + counted(tone.notes, "note", "notes") + ", " +
         counted(static_cast<int64_t>(tone.bytes), "byte", "bytes");
}

std::string DescribeResult(const PathStyle& style, const JobResult& result) {
  const std::string source = FileNameOf(style, result.source);
  const std::string output = FileNameOf(style, result.output);
  // A job that gave nothing says why; one that no code explained says only
  // that nothing was read.
  const std::string why = result.reason ? result.reason : "nothing read";
  std::string line = source + ": ";
  switch (result.outcome) {
    case JobOutcome::kWritten: {
      line += output + " written";
      const std::string what = WhatWasWritten(result.details);
      if (!what.empty())
        line += ", " + what;
      if (result.details.note)
        line += " (" + std::string(result.details.note) + ")";
      break;
    }
    case JobOutcome::kBlankWritten:
      line += "not converted, " + why + "; " + NothingWritten(result.details) +
              " " + output + " written";
      break;
    case JobOutcome::kKept:
      line += "not converted, " + why + "; old " + output + " kept";
      break;
    case JobOutcome::kProtected:
      line += output + " is read-only or a folder, left as it was";
      break;
    case JobOutcome::kNotWritten:
      line += output + " could not be written";
      if (result.reason)
        line += " (" + why + ")";
      line += "; the old one, if any, is as it was";
      break;
    case JobOutcome::kSkipped:
      line += "ignored, " +
              std::string(result.reason ? result.reason : "no \".\" in the name");
      break;
    case JobOutcome::kStopped:
      line += "stopped";
      if (!output.empty())
        line += "; " + output + " left as it was";
      break;
  }
  return line;
}

int ShowsLogo(const JobResult& result) {
  return result.details.kind == JobDetails::Kind::kLogo &&
         (result.outcome == JobOutcome::kWritten ||
          result.outcome == JobOutcome::kBlankWritten);
}

int PlaysTone(const JobResult& result) {
  return result.details.kind == JobDetails::Kind::kTone &&
         result.outcome == JobOutcome::kWritten && result.details.tone.bytes > 0;
}

std::string DescribeProgress(int file,
                             int files,
                             uint64_t rows_done,
                             uint64_t total_rows) {
  std::string text =
      "file " + std::to_string(file) + " of " + std::to_string(files);
  if (total_rows > 0) {
    text += ", rows " + std::to_string(rows_done) + " of " +
            std::to_string(total_rows);
  }
  return text;
}

}  // namespace brassfinch
