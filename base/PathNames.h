#ifndef BRASSFINCH_BASE_PATH_NAMES_H_
#define BRASSFINCH_BASE_PATH_NAMES_H_

#include <string>

#include "base/Platform.h"

namespace brassfinch {

// The last "." of the file name, the part of the path after its last
// separator; null when the file name has none. A dot in a folder name is
// never an extension: "D:\set.2\logo" has none.
const char* FindExtension(const PathStyle& style, const char* path);

// An ASCII capital letter as its small letter; any other byte as it is.
inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 1 when the two strings are equal, ASCII letters compared without case.
int EqualsIgnoringCase(const char* a, const char* b);

// 1 when the path's last `std::char_traits<char>::length(ending)` characters
// equal `ending`, ASCII letters compared without case.
int EndsWithIgnoringCase(const char* path, const char* ending);

// The output path for a source: the path with everything from the last "."
// of its file name replaced by `extension` ("shop.BMP" gives "shop.vkt").
// Returns 0, leaving `out` alone, when the file name has no "." or when the
// new path would be longer than the platform allows; a path is never cut.
int MakeOutputPath(const PathStyle& style,
                   const char* path,
                   const char* extension,
                   std::string* out);

// The file name of a path: the part after its last separator, the whole
// path when it has none.
std::string FileNameOf(const PathStyle& style, const std::string& path);

// The same, for an output that goes into `folder` rather than beside the
// source: the source's file name with its extension replaced, in that
// folder ("in/shop.BMP" into "out" gives "out/shop.vkt"). An empty folder
// is the source's own. The same two reasons give 0; the limit on length
// holds for the new path.
int MakeOutputPathIn(const PathStyle& style,
                     const char* path,
                     const std::string& folder,
                     const char* extension,
                     std::string* out);

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_PATH_NAMES_H_
