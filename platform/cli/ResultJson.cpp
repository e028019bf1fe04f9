/*
 * Builds the JSON object for one finished job by appending to a string, with no JSON library
 * behind it. Text that varies freely, such as paths, reasons and the tune's name, goes through
 * JsonString, which does the escaping. Outcome and kind words are put between quotes as they are,
 * so they must hold no character that JSON escapes.
 */
#include "platform/cli/ResultJson.h"

#include <cstdio>

#include "app/ResultText.h"
#include "base/Utf8.h"

namespace brassfinch {
namespace {

// kSkipped leaves the switch for the last return, which also answers for a value outside the
// enumeration.
const char* OutcomeWord(JobOutcome outcome) {
  switch (outcome) {
    case JobOutcome::kWritten:
      return "written";
    case JobOutcome::kUpToDate:
      return "up to date";
    case JobOutcome::kNothingWritten:
      return "nothing written";
    case JobOutcome::kKept:
      return "kept";
    case JobOutcome::kProtected:
      return "protected";
    case JobOutcome::kNotWritten:
      return "not written";
    case JobOutcome::kSkipped:
      break;
    case JobOutcome::kStopped:
      return "stopped";
  }
  return "skipped";
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8CharacterLength(text, at);
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    // A length of 0 marks a byte that starts no valid character. Only that byte is passed over, so
    // reading resumes at the very next one.
    if (length == 0) {
      json += "\\ufffd";
      ++at;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      json += escape;
    } else {
      json.append(text, at, length);
    }
    at += length;
  }
  return json + "\"";
}

namespace {

std::string Quoted(const std::string& text) {
  return JsonString(text);
}

// Only a null pointer gives null; an empty text gives a pair of quotes.
std::string QuotedOrNull(const char* text) {
  return text ? Quoted(text) : "null";
}

}  // namespace

std::string DescribeResultJson(const JobResult& result,
                               const std::vector<RenderedFile>& renderings) {
  const JobDetails& details = result.details;
  std::string json = "{\"source\": " + Quoted(result.source) +
                     ", \"output\": " +
                     (result.output.empty() ? "null" : Quoted(result.output)) +
                     ", \"outcome\": \"" + OutcomeWord(result.outcome) +
                     "\", \"reason\": " + QuotedOrNull(result.reason);
  // Each case adds both "kind" and "size", so a reader finds these keys whatever the source was.
  switch (details.kind) {
    case JobDetails::Kind::kLogo:
      json +=
          ", \"kind\": \"" +
          std::string(LogoKindWords(details.logo.named_kind())) +
          "\", \"size\": {\"width\": " + std::to_string(details.logo.width) +
          ", \"height\": " + std::to_string(details.logo.height) + "}";
      break;
    case JobDetails::Kind::kTone:
      // The name becomes UTF-8 first, as JsonString would replace a lone byte such as 0xE9.
      json += ", \"kind\": \"ringtone\", \"name\": " +
              Quoted(Latin1ToUtf8(details.tone.name)) +
              ", \"notes\": " + std::to_string(details.tone.notes) +
              ", \"size\": {\"bytes\": " + std::to_string(details.tone.bytes) +
              "}";
      break;
    case JobDetails::Kind::kNone:
      json += ", \"kind\": null, \"size\": null";
      break;
  }
  json += ", \"remark\": " + QuotedOrNull(details.note);
  // Without renderings the key is left out, not set to null.
  if (!renderings.empty()) {
    json += ", \"renderings\": [";
    for (size_t i = 0; i < renderings.size(); ++i) {
      json += i ? ", " : "";
      json += "{\"output\": " +
              (renderings[i].path.empty() ? std::string("null")
                                          : Quoted(renderings[i].path)) +
              ", \"written\": " + (renderings[i].written ? "true" : "false") +
              "}";
    }
    json += "]";
  }
  return json + "}";
}

}  // namespace brassfinch
