#include <algorithm>
#include <string>
#include <string_view>

#include "base/FileIo.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneSourceText.h"

namespace brassfinch {

int Tone::LoadToneFile(Platform& platform, const char* path) {
  // Enough for a text with a byte-order mark; of anything else only the
  // first 1,024 bytes count.
  FileHead head;
  if (!ReadFileHead(platform, path, kMarkedSourceReadLimit, &head))
    return 0;
  const size_t count = std::min(head.count, kMaxSourceBytes);
  // Text always begins with a printable character, a carriage return or a
  // byte-order mark; a raw stream begins with its command length, which is
  // small. An empty file reads as its terminating 0, so as an empty stream.
  if (head.bytes[0] <= 10)
    return DecodeRawTone(head.bytes.get(), count);
  std::string decoded;
  if (DecodeMarkedToneText(head.bytes.get(), head.count, &decoded))
    return ParseToneText(decoded);
  return ParseToneText(
      std::string_view(reinterpret_cast<const char*>(head.bytes.get()), count));
}

}  // namespace brassfinch
