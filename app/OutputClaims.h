#ifndef BRASSFINCH_APP_OUTPUT_CLAIMS_H_
#define BRASSFINCH_APP_OUTPUT_CLAIMS_H_

#include <string>
#include <vector>

#include "base/FileIo.h"
#include "base/Platform.h"

namespace brassfinch {

// The outputs that the files of one drop, or of one command, have written
// so far, so that a later file never replaces an earlier one's output
// without a word: "x.bmp" and "x.png" in one drop give "x.vkt" and
// "x (2).vkt". Two names count as one output when they are equal (without
// regard to case where the system's paths ignore it) or name one file on
// the disk (a folder that folds case, a link, another spelling of the
// path). Used by one job at a time.
class OutputClaims {
 public:
  // Makes `output`, which ends in `extension`, the first of NAME.ext,
  // NAME (2).ext, NAME (3).ext, ... that no earlier file wrote. Returns the
  // name given when it was taken, else an empty string.
  std::string Resolve(Platform& platform,
                      const char* extension,
                      std::string* output) const;

  // Notes that `output` now holds the conversion of a file of this drop:
  // written, or already up to date.
  void Record(Platform& platform,
              const std::string& output,
              JobOutcome outcome);

 private:
  int IsTaken(Platform& platform, const std::string& output) const;

  std::vector<std::string> names_;
  std::vector<std::string> identities_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_OUTPUT_CLAIMS_H_
