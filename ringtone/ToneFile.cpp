#include <algorithm>
#include <string>
#include <string_view>

#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/LookAlike.h"
#include "ringtone/Tone.h"
#include "ringtone/ToneSourceText.h"

namespace brassfinch {

int Tone::LoadToneFile(Platform& platform,
                       const char* path,
                       JobControl* control) {
  // Enough for a text with a byte-order mark; of anything else only the
  // first 1,024 bytes count.
  FileHead head;
  if (!ReadFileHead(platform, path, kMarkedSourceReadLimit, &head))
    return FailWith(control, kReasonNotOpened);
  const size_t count = std::min(head.count, kMaxSourceBytes);
  if (head.count == 0)
    FailWith(control, kReasonEmpty);
  // Text always begins with a printable character, a carriage return or a
  // byte-order mark; a raw stream begins with its command length, which is
  // small. An empty file reads as its terminating 0, so as an empty stream.
  if (head.bytes[0] <= 10) {
    if (head.file_size > count)
      NoteTo(control, kNoteStreamCut);
    const int decoded = DecodeRawTone(head.bytes.get(), count);
    if (instruction_count_ == 0)
      FailWith(control, kReasonNoSong);
    else if (note_count() == 0)
      FailWith(control, kReasonNoNotes);
    else if (!decoded)
      NoteTo(control, kNoteSongBroken);
    return decoded;
  }
  // A picture or a document given a ringtone's name is not read as text.
  if (const char* reason =
          LookAlikeReason(head.bytes.get(), head.count, ExpectedBytes::kText))
    return FailWith(control, reason);
  std::string decoded;
  int parsed;
  if (DecodeMarkedToneText(head.bytes.get(), head.count, &decoded)) {
    // The bytes read hold more than 1,024 characters in any coding, so a
    // file longer than them was cut; a shorter one may have been too, but
    // only the certain case is said.
    if (head.file_size > head.count)
      NoteTo(control, kNoteTextCut);
    parsed = ParseToneText(decoded);
  } else if (size_t used = 0;
             DecodeUtf8ToneText(head.bytes.get(), head.count,
                                head.file_size > head.count, &decoded, &used)) {
    if (head.file_size > used)
      NoteTo(control, kNoteTextCut);
    parsed = ParseToneText(decoded);
  } else {
    if (head.file_size > count)
      NoteTo(control, kNoteTextCut);
    parsed = ParseToneText(std::string_view(
        reinterpret_cast<const char*>(head.bytes.get()), count));
  }
  if (instruction_count_ == 0)
    FailWith(control, kReasonNoTune);
  else if (note_count() == 0)
    FailWith(control, kReasonNoNotes);
  return parsed;
}

}  // namespace brassfinch
