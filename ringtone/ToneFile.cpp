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
namespace {

// Why a text or a stream whose first bytes give no note gave nothing when
// the file goes on past them.
constexpr const char* kReasonSourceTooLarge =
    TooLargeToRead<Tone::kMaxSourceBytes>();

}  // namespace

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
    const bool cut = head.file_size > count;
    const int decoded = DecodeRawTone(head.bytes.get(), count);
    if (cut && note_count() == 0)
      return FailWith(control, kReasonSourceTooLarge);
    if (cut)
      NoteTo(control, kNoteStreamCut);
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
  bool cut;
  if (DecodeMarkedToneText(head.bytes.get(), head.count, &decoded)) {
    // The bytes read hold more than 1,024 characters in any coding, so a
    // file longer than them was cut; a shorter one may have been too, but
    // only the certain case is said.
    cut = head.file_size > head.count;
    parsed = ParseToneText(decoded);
  } else if (size_t used = 0;
             DecodeUtf8ToneText(head.bytes.get(), head.count,
                                head.file_size > head.count, &decoded, &used)) {
    cut = head.file_size > used;
    parsed = ParseToneText(decoded);
  } else {
    cut = head.file_size > count;
    parsed = ParseToneText(std::string_view(
        reinterpret_cast<const char*>(head.bytes.get()), count));
  }
  // A text whose start holds no note may hold its tune further on.
  if (cut && note_count() == 0)
    return FailWith(control, kReasonSourceTooLarge);
  if (cut)
    NoteTo(control, kNoteTextCut);
  if (instruction_count_ == 0)
    FailWith(control, kReasonNoTune);
  else if (note_count() == 0)
    FailWith(control, kReasonNoNotes);
  return parsed;
}

}  // namespace brassfinch
