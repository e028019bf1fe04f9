// The sound output of a build without a sound library.

#include "base/SoundOutput.h"

namespace brassfinch {

std::unique_ptr<SoundOutput> MakeNativeSoundOutput() {
  return std::make_unique<SilentSoundOutput>();
}

}  // namespace brassfinch
