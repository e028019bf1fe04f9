// Any bytes as a dropped ringtone source, through the whole job: the output
// is empty or a complete stream.

#include <cstdint>
#include <cstdlib>

#include "base/MemoryPlatform.h"
#include "ringtone/ToneJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brassfinch::MemoryPlatform platform;
  platform.files["song.rtx"].assign(data, data + size);
  brassfinch::ConvertToneFile(platform, "song.rtx");
  auto it = platform.files.find("song.dat");
  if (it == platform.files.end() || platform.files.size() != 2)
    std::abort();
  const auto& out = it->second;
  if (!out.empty() && (out.size() < 5 || out[0] != 0x02 || out[1] != 0x4A ||
                       out[out.size() - 2] != 0x00 || out.back() != 0x01))
    std::abort();
  return 0;
}
