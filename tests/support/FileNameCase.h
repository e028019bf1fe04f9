#ifndef BRASSFINCH_TESTS_SUPPORT_FILE_NAME_CASE_H_
#define BRASSFINCH_TESTS_SUPPORT_FILE_NAME_CASE_H_

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace brassfinch {

// 1 when the file system of `dir` takes names that differ only in the case
// of their letters for one file, as Windows does: there "logo.VKT" is its
// own output "logo.vkt".
inline bool NamesIgnoreCase(const TempDir& dir) {
  const std::string probe = dir.Path("case-probe.ABC");
  WriteFile(probe, std::string("x"));
  const bool folded = FileExists(dir.Path("case-probe.abc"));
  std::filesystem::remove(probe);
  return folded;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_FILE_NAME_CASE_H_
