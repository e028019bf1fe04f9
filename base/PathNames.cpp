/*
 * Splits paths and builds output names from their characters alone, without asking the file
 * system. The PathStyle passed in decides whether a backslash separates. MakeOutputPathIn only
 * joins folder and file name; MakeOutputPath then swaps the extension and checks the length, so
 * both refuse for the same reasons.
 */
#include "base/PathNames.h"

#include <cstring>

namespace brassfinch {
namespace {

int IsSeparator(const PathStyle& style, char c) {
  return c == '/' || (style.backslash_separates && c == '\\');
}

}  // namespace

const char* FindExtension(const PathStyle& style, const char* path) {
  const char* dot = nullptr;
  for (const char* p = path; *p; ++p) {
    // Each separator discards the dot seen so far, leaving only one from the last part. A name
    // like ".bmp" counts wholly as extension.
    if (IsSeparator(style, *p))
      dot = nullptr;
    else if (*p == '.')
      dot = p;
  }
  return dot;
}

int EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b))
      return 0;
  }
  // At least one string has ended here, so this holds only if both have: "ab" against "abc"
  // compares the terminator with 'c'.
  return *a == *b;
}

int EndsWithIgnoringCase(const char* path, const char* ending) {
  size_t path_length = std::strlen(path);
  size_t ending_length = std::strlen(ending);
  // Without this test the subtraction below would point before the start of `path`.
  if (path_length < ending_length)
    return 0;
  return EqualsIgnoringCase(path + path_length - ending_length, ending);
}

int MakeOutputPath(const PathStyle& style,
                   const char* path,
                   const char* extension,
                   std::string* out) {
  const char* dot = FindExtension(style, path);
  if (!dot)
    return 0;
  std::string result(path, static_cast<size_t>(dot - path));
  result += extension;
  if (style.max_length != 0 && result.size() > style.max_length)
    return 0;
  *out = std::move(result);
  return 1;
}

std::string FileNameOf(const PathStyle& style, const std::string& path) {
  const size_t separator =
      path.find_last_of(style.backslash_separates ? "/\\" : "/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

int MakeOutputPathIn(const PathStyle& style,
                     const char* path,
                     const std::string& folder,
                     const char* extension,
                     std::string* out) {
  if (folder.empty())
    return MakeOutputPath(style, path, extension, out);
  std::string joined = folder;
  // back() needs a non-empty string, which the early return above ensures.
  if (!IsSeparator(style, joined.back()))
    joined += style.backslash_separates ? '\\' : '/';
  joined += FileNameOf(style, path);
  return MakeOutputPath(style, joined.c_str(), extension, out);
}

}  // namespace brassfinch
