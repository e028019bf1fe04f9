/*
 * Cuts the text of a drop into lines and appends a path for each line that names a local file. A
 * line starting with "/" is taken raw; any other must pass LocalUriPath, which strips scheme and
 * host, and then DecodePath. An entry that fails is skipped without ending the list.
 */
#include "app/DroppedUris.h"

#include <string_view>

#include "base/PathNames.h"

namespace brassfinch {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
int StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return 0;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != prefix[i])
      return 0;
  }
  return 1;
}

// The path of a local file URI, still escaped; 0 for any other entry.
int LocalUriPath(std::string_view uri, std::string_view* path) {
  if (!StartsWithIgnoringCase(uri, "file:"))
    return 0;
  std::string_view rest = uri.substr(5);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
      return 0;
    std::string_view host = rest.substr(0, slash);
    // The size test refuses longer hosts that merely begin with "localhost".
    if (!host.empty() &&
        !(host.size() == 9 && StartsWithIgnoringCase(host, "localhost")))
      return 0;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/')
    return 0;
  *path = rest;
  return 1;
}

// Decodes the escapes; 0 when the path would hold a zero byte, which no
// file name can and which would cut the name short.
int DecodePath(std::string_view escaped, std::string* out) {
  out->clear();
  out->reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    // Both digits must lie inside the text, so a closing "%4" stays as it is.
    if (c == '%' && i + 2 < escaped.size() && HexValue(escaped[i + 1]) >= 0 &&
        HexValue(escaped[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, "A". The result is not scanned again: "%2541" ends as "%41".
      c = static_cast<char>(HexValue(escaped[i + 1]) * 16 +
                            HexValue(escaped[i + 2]));
      i += 2;
    }
    // Tested after decoding, which catches a raw zero byte and "%00" alike.
    if (c == '\0')
      return 0;
    out->push_back(c);
  }
  return 1;
}

}  // namespace

void ParseDroppedUriList(const char* text,
                         size_t size,
                         std::vector<std::string>* paths) {
  if (!text)
    return;
  std::string_view rest(text, size);
  std::string path;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without "\n" takes all that is left, which ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty())
      continue;
    if (line[0] == '/') {
      if (line.find('\0') == std::string_view::npos)
        paths->emplace_back(line);
      continue;
    }
    std::string_view escaped;
    if (LocalUriPath(line, &escaped) && DecodePath(escaped, &path))
      paths->push_back(path);
  }
}

}  // namespace brassfinch
