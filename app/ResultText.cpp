/*
 * Turns job results, counts and progress into lines of text. The DescribeResult overloads differ
 * only in how they name the files: each makes the names printable with ShownName, then hands them
 * to DescribeNamed, which words the outcome. The same escaping rules decide both whether a name
 * needs quotes and which of its bytes are escaped. Nothing here keeps state, so calls can come in
 * any order.
 */
#include "app/ResultText.h"

#include <algorithm>
#include <iterator>

#include "base/JobReasons.h"
#include "base/PathNames.h"
#include "base/Utf8.h"

namespace brassfinch {
namespace {

// What was written, in words: the logo's kind and size or the tone.
std::string WhatWasWritten(const JobDetails& details) {
  // A result of kind kNone gives an empty string, which the caller takes as a sign to add no
  // comma.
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

// The length of the UTF-8 character at `at` as a name shows it: 0 for
// bytes that are no character, and for C1 control characters (U+0080 to
// U+009F), which are shown escaped.
size_t ShownCharacterLength(const std::string& text, size_t at) {
  const size_t length = Utf8CharacterLength(text, at);
  // U+0080 to U+009F are the bytes C2 80 to C2 9F. U+00A0, C2 A0, is the first character past them
  // and keeps its length of 2. The second byte is read only after the length shows that it is
  // there.
  if (length == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
      static_cast<unsigned char>(text[at + 1]) < 0xA0)
    return 0;
  return length;
}

// Decides whether ShownName may return a name untouched. A backslash alone does not call for
// quotes, so ordinary Windows paths stay readable.
int NeedsQuotes(const std::string& name) {
  if (!name.empty() && name[0] == '"')
    return 1;
  // A line puts ": " after its source, so a name holding the same pair would blur where the name
  // ends.
  if (name.find(": ") != std::string::npos)
    return 1;
  for (size_t at = 0; at < name.size();) {
    const unsigned char byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x20 || byte == 0x7F)
      return 1;
    if (byte < 0x80) {
      ++at;
      continue;
    }
    const size_t length = ShownCharacterLength(name, at);
    // Returning here also keeps the loop from standing still, since a length of 0 would never move
    // `at`.
    if (length == 0)
      return 1;
    at += length;
  }
  return 0;
}

// A result's line with its source, its output and the output an earlier
// file took (`taken`) named as given.
std::string DescribeNamed(const PathStyle& style,
                          const JobResult& result,
                          const std::string& source,
                          const std::string& output,
                          const std::string& taken) {
  // A job that gave nothing says why; one that no code explained says only
  // that nothing was read.
  std::string why = result.reason ? result.reason : "nothing read";
  // The reason is compared by address, not by its letters, so jobs must set this very constant; a
  // copy with the same words would not get the extension added.
  if (result.reason == kReasonUnknownType) {
    if (const char* extension = FindExtension(style, result.source.c_str())) {
      // In quotes: as it is, or as an odd name is quoted.
      const std::string shown = ShownName(extension);
      // When ShownName has already quoted the extension it differs from the original and is used
      // as it is, so the quotes are never doubled.
      why += " " + (shown == extension ? "\"" + shown + "\"" : shown);
    }
  }
  std::string line = source + ": ";
  switch (result.outcome) {
    case JobOutcome::kWritten:
    case JobOutcome::kUpToDate: {
      line += output + (result.outcome == JobOutcome::kWritten
                            ? " written"
                            : " already up to date");
      if (!result.taken_output.empty())
        line += " (" + taken + " is an earlier file's output)";
      const std::string what = WhatWasWritten(result.details);
      if (!what.empty())
        line += ", " + what;
      if (result.details.note)
        line += " (" + std::string(result.details.note) + ")";
      break;
    }
    case JobOutcome::kNothingWritten:
      line += "not converted, " + why + "; nothing written";
      break;
    case JobOutcome::kKept:
      line += "not converted, " + why + "; old " + output + " kept";
      break;
    case JobOutcome::kProtected:
      // The general "nothing read" in `why` would mislead for a protected output, so a missing
      // reason gets its own words here.
      line += "not converted, " +
              (result.reason ? why : std::string("read-only or a folder")) +
              "; " + output + " left as it was";
      break;
    case JobOutcome::kNotWritten:
      line += output + " could not be written";
      // The general reason would only repeat that the output could not be written, so only a more
      // exact one is added.
      if (result.reason && result.reason != kReasonOutputNotWritten)
        line += " (" + why + ")";
      line += "; the old one, if any, is as it was";
      break;
    case JobOutcome::kSkipped:
      // Reads the reason itself instead of `why`, whose default words do not fit a file that was
      // passed over.
      line += "ignored, " + std::string(result.reason ? result.reason
                                                      : "no \".\" in the name");
      break;
    case JobOutcome::kStopped:
      line += "stopped";
      // A job can stop before it has an output name; then there is no old file to speak of.
      if (!output.empty())
        line += "; " + output + " left as it was";
      break;
  }
  return line;
}

}  // namespace

const char* LogoKindWords(LogoKind kind) {
  switch (kind) {
    case LogoKind::Network:
      // Network shares the return after the switch with values outside the enum, so the function
      // never returns null.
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
  // The space after the escapes matters: a hex escape takes in every hex digit that follows it, so
  // a digit there would change the byte.
  std::string words = std::string(LogoKindWords(logo.named_kind())) + " " +
                      std::to_string(logo.width) + " \xC3\x97 " +
                      std::to_string(logo.height);
  const std::string rendering =
      logo.rendered ? DescribeRendering(logo.render, logo.stretched) : "";
  if (!rendering.empty())
    words += ", " + rendering;
  return words;
}

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string utf8;
  for (const char c : latin1) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      // The top two bits go into the first byte and the low six into the second. 0xE9 gives 0xC0 |
      // 3 = 0xC3 and 0x80 | 0x29 = 0xA9, which is "é" in UTF-8.
      utf8.push_back(static_cast<char>(0xC0 | byte >> 6));
      utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return utf8;
}

std::string DescribeTone(const ToneDetails& tone) {
  // Only a count of exactly 1 takes the singular; 0 gives "0 notes".
  auto counted = [](int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  return Latin1ToUtf8(tone.name) + ": " + counted(tone.notes, "note", "notes") +
         ", " + counted(static_cast<int64_t>(tone.bytes), "byte", "bytes");
}

// Inside quotes, printable characters are copied whole and other bytes are escaped one at a time.
// U+0085, the bytes C2 85, becomes "\302\205".
std::string ShownName(const std::string& name) {
  if (!NeedsQuotes(name))
    return name;
  static constexpr struct {
    char byte;
    char escape;
  } kEscapes[] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'},
                  {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'},
                  {'\v', 'v'}, {'"', '"'},  {'\\', '\\'}};
  std::string shown = "\"";
  for (size_t at = 0; at < name.size();) {
    const unsigned char byte = static_cast<unsigned char>(name[at]);
    const size_t length = byte < 0x80 ? 1 : ShownCharacterLength(name, at);
    // A length above 1 is a whole UTF-8 character. A length of 0 means a byte of 0x80 or more,
    // which fails the ASCII test and goes on to be escaped.
    if (length > 1 ||
        (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')) {
      shown.append(name, at, length);
      at += length;
      continue;
    }
    const auto* escape =
        std::find_if(std::begin(kEscapes), std::end(kEscapes),
                     [&](const auto& e) { return e.byte == name[at]; });
    if (escape != std::end(kEscapes)) {
      shown += '\\';
      shown += escape->escape;
    } else {
      // Three digits are written even for small values, because C reads up to three: a digit that
      // follows in the name cannot become part of the escape. 0xC3 gives 3, 0 and 3.
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + (byte >> 3 & 7)),
                            static_cast<char>('0' + (byte & 7))};
      shown.append(octal, sizeof octal);
    }
    ++at;
  }
  return shown + "\"";
}

std::string DescribeResult(const PathStyle& style, const JobResult& result) {
  return DescribeResult(style, result, NameForm::kFileName);
}

std::string DescribeResult(const PathStyle& style,
                           const JobResult& result,
                           NameForm form) {
  auto name = [&](const std::string& path) {
    return ShownName(form == NameForm::kFileName ? FileNameOf(style, path)
                                                 : path);
  };
  // An empty output stays empty, as DescribeNamed tests for that when a job was stopped.
  return DescribeNamed(style, result, name(result.source),
                       result.output.empty() ? "" : name(result.output),
                       name(result.taken_output));
}

std::string DescribeResult(const PathStyle& style,
                           const JobResult& result,
                           size_t left_out) {
  // With `left_out` at 0 the whole path is shown. A count that reaches the end of the path would
  // leave no name at all, so the file name stands in for it.
  const std::string source =
      left_out > 0 && left_out < result.source.size()
          ? ShownName(result.source.substr(left_out))
          : ShownName(left_out > 0 ? FileNameOf(style, result.source)
                                   : result.source);
  auto name = [&](const std::string& path) {
    return path.empty() ? path : ShownName(FileNameOf(style, path));
  };
  return DescribeNamed(style, result, source, name(result.output),
                       name(result.taken_output));
}

size_t SharedFolderLength(const PathStyle& style,
                          const std::vector<std::string>& paths) {
  if (paths.empty())
    return 0;
  // The longest start all paths have, then back to its last separator.
  size_t shared = paths.front().size();
  for (const std::string& path : paths) {
    size_t same = 0;
    // `shared` only shrinks from path to path, so it also bounds the index into the first path.
    while (same < shared && same < path.size() &&
           path[same] == paths.front()[same])
      ++same;
    shared = same;
  }
  auto separates = [&](char c) {
    return c == '/' || (style.backslash_separates && c == '\\');
  };
  // The match goes byte by byte and may end inside a name: "/in/ab.bmp" and "/in/ac.bmp" agree for
  // 5 bytes, and stepping back to the separator leaves 4, "/in/".
  while (shared > 0 && !separates(paths.front()[shared - 1]))
    --shared;
  // Only a root ends at its first separator.
  const std::string folder = paths.front().substr(0, shared);
  const size_t first =
      folder.find_first_of(style.backslash_separates ? "/\\" : "/");
  // For "/x" and "/y" the folder is "/", with its first separator at 0 and a length of 1, so the
  // result is 0.
  return first == std::string::npos || first + 1 == shared ? 0 : shared;
}

int IsConverted(const JobResult& result) {
  return HoldsConversion(result.outcome);
}

std::string GroupedNumber(uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so a comma put in never shifts the places still to come: "1234567"
  // becomes "1234,567", then "1,234,567".
  for (size_t at = digits.size(); at > 3; at -= 3)
    digits.insert(at - 3, ",");
  return digits;
}

std::string DescribeDropSummary(uint64_t files, uint64_t converted) {
  std::string text = GroupedNumber(files) +
                     (files == 1 ? " file: " : " files: ") +
                     GroupedNumber(converted) + " converted";
  // The test also guards the unsigned subtraction, which would wrap if more were converted than
  // there were files.
  if (converted < files)
    text += ", " + GroupedNumber(files - converted) + " not converted";
  return text;
}

int ShowsLogo(const JobResult& result) {
  return result.details.kind == JobDetails::Kind::kLogo && IsConverted(result);
}

int PlaysTone(const JobResult& result) {
  // A tune of no bytes has nothing to play, even when its output counts as converted.
  return result.details.kind == JobDetails::Kind::kTone &&
         IsConverted(result) && result.details.tone.bytes > 0;
}

std::string DescribeProgress(int file,
                             int files,
                             uint64_t rows_done,
                             uint64_t total_rows) {
  // Neither count may be negative: the cast would turn -1 into a number of twenty digits.
  std::string text = "file " + GroupedNumber(static_cast<uint64_t>(file)) +
                     " of " + GroupedNumber(static_cast<uint64_t>(files));
  if (total_rows > 0) {
    text += ", rows " + GroupedNumber(rows_done) + " of " +
            GroupedNumber(total_rows);
  }
  return text;
}

}  // namespace brassfinch
