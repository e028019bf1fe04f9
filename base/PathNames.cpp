#include "base/PathNames.h"

#include <cstring>

namespace brassfinch {

const char* FindExtension(const PathStyle& style, const char* path) {
  const char* dot = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || (style.backslash_separates && *p == '\\'))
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
  return *a == *b;
}

int EndsWithIgnoringCase(const char* path, const char* ending) {
  size_t path_length = std::strlen(path);
  size_t ending_length = std::strlen(ending);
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

}  // namespace brassfinch
