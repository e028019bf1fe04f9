#include <string_view>

#include "base/FileIo.h"
#include "ringtone/Tone.h"

namespace brassfinch {

int Tone::LoadToneFile(Platform& platform, const char* path) {
  FileHead head;
  if (!ReadFileHead(platform, path, kMaxSourceBytes, &head))
    return 0;
  // Text always begins with a printable character or a carriage return; a
  // raw stream begins with its command length, which is small. An empty
  // file reads as its terminating 0, so as an empty stream.
  if (head.bytes[0] <= 10)
    return DecodeRawTone(head.bytes.get(), head.count);
  return ParseToneText(std::string_view(
      reinterpret_cast<const char*>(head.bytes.get()), head.count));
}

}  // namespace brassfinch
