/*
 * Keeps outputs written within one batch from overwriting each other. Resolve checks a name
 * against the recorded ones and numbers it until one is free; it reserves nothing, so Record must
 * follow for that output before the next name is resolved.
 */
#include "app/OutputClaims.h"

#include <algorithm>
#include <cstring>

#include "base/PathNames.h"

namespace brassfinch {
namespace {

// Past this many, the last name is used as it is: no drop holds so many
// files of one name.
constexpr int kMaxNumbered = 10000;

}  // namespace

int OutputClaims::IsTaken(Platform& platform, const std::string& output) const {
  const int folds_case = platform.Paths().backslash_separates;
  for (const std::string& name : names_) {
    if (name == output ||
        (folds_case && EqualsIgnoringCase(name.c_str(), output.c_str())))
      return 1;
  }
  // Asked only once an identity is on record, and a name the platform can identify no file for
  // counts as free.
  std::string identity;
  return !identities_.empty() &&
         platform.FileIdentity(output.c_str(), &identity) &&
         std::find(identities_.begin(), identities_.end(), identity) !=
             identities_.end();
}

std::string OutputClaims::Resolve(Platform& platform,
                                  const char* extension,
                                  std::string* output) const {
  if (names_.empty() || !IsTaken(platform, *output))
    return std::string();
  const std::string given = *output;
  const size_t extension_length = std::strlen(extension);
  // The `min` keeps the subtraction from wrapping below zero when the name is shorter than the
  // extension. "x.vkt" gives the stem "x", then "x (2).vkt".
  const std::string stem =
      given.substr(0, given.size() - std::min(extension_length, given.size()));
  for (int number = 2; number <= kMaxNumbered; ++number) {
    *output = stem + " (" + std::to_string(number) + ")" + extension;
    if (!IsTaken(platform, *output))
      break;
  }
  return given;
}

void OutputClaims::Record(Platform& platform,
                          const std::string& output,
                          JobOutcome outcome) {
  if (!HoldsConversion(outcome))
    return;
  names_.push_back(output);
  // Names without an identity add none, so the two lists need not match place by place.
  std::string identity;
  if (platform.FileIdentity(output.c_str(), &identity))
    identities_.push_back(std::move(identity));
}

}  // namespace brassfinch
