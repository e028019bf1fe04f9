#include "base/FileIo.h"

#include <cstring>
#include <new>
#include <string>

#include "base/JobReasons.h"

namespace brassfinch {

int ReadFileHead(Platform& platform,
                 const char* path,
                 size_t limit,
                 FileHead* head) {
  std::unique_ptr<InputFile> file = platform.OpenForReading(path);
  if (!file)
    return 0;
  std::unique_ptr<unsigned char[]> bytes(
      new (std::nothrow) unsigned char[limit + 1]);
  if (!bytes)
    return 0;
  size_t count = file->Read(bytes.get(), limit);
  bytes[count] = 0;
  head->bytes = std::move(bytes);
  head->count = count;
  head->file_size = file->Size();
  return 1;
}

int WriteFileSafely(Platform& platform,
                    const char* path,
                    const unsigned char* data,
                    size_t size) {
  if (platform.IsProtected(path))
    return 0;
  std::string temp_path;
  std::unique_ptr<OutputFile> temp =
      platform.CreateTemporaryBeside(path, &temp_path);
  if (!temp)
    return 0;
  // A file whose bytes did not all go in is never closed into place: it is
  // dropped as it stands.
  const int written = size == 0 || temp->Write(data, size);
  const int closed = written && temp->Close();
  temp.reset();
  if (written && closed && platform.MoveOver(temp_path.c_str(), path))
    return 1;
  platform.Remove(temp_path.c_str());
  return 0;
}

namespace {

// 1 when the file at `path` holds what `data` holds, by `rules`. Reads at
// most one byte more than the new content, for a byte-for-byte comparison,
// or a native logo's worth more for a format's own.
int HoldsTheSame(Platform& platform,
                 const char* path,
                 const unsigned char* data,
                 size_t size,
                 const OutputRules& rules) {
  std::unique_ptr<InputFile> file = platform.OpenForReading(path);
  if (!file)
    return 0;
  const uint64_t old_size = file->Size();
  if (!rules.holds_the_same && old_size != size)
    return 0;
  // Outputs are small; a large file there is never the same.
  constexpr uint64_t kMaxCompared = 1 << 20;
  if (old_size > kMaxCompared)
    return 0;
  std::unique_ptr<unsigned char[]> old(
      new (std::nothrow) unsigned char[old_size + 1]);
  if (!old || file->Read(old.get(), old_size) != old_size)
    return 0;
  if (rules.holds_the_same)
    return rules.holds_the_same(old.get(), old_size, data, size);
  return size == 0 || std::memcmp(old.get(), data, size) == 0;
}

}  // namespace

JobOutcome WriteJobOutput(Platform& platform,
                          const char* path,
                          const unsigned char* data,
                          size_t size,
                          SourceYield yield,
                          const OutputRules& rules,
                          JobControl* control) {
  JobControl fallback;
  if (!control)
    control = &fallback;
  if (control->StopRequested()) {
    control->SetReason(kReasonStoppedBeforeOutput);
    return JobOutcome::kStopped;
  }
  if (yield == SourceYield::kNothing) {
    // A loader that refused its source may have said why; if none did, say
    // at least this much.
    control->SetReason(kReasonNothingRead);
    return platform.Exists(path) ? JobOutcome::kKept
                                 : JobOutcome::kNothingWritten;
  }
  if (yield == SourceYield::kPartial && !rules.force && platform.Exists(path)) {
    control->SetReason(kReasonPartialKept);
    return JobOutcome::kKept;
  }
  // A file that already holds the conversion is left as it is, however it
  // may be protected. (One that is not there cannot be opened.)
  if (HoldsTheSame(platform, path, data, size, rules))
    return JobOutcome::kUpToDate;
  if (platform.IsProtected(path)) {
    control->SetReason(kReasonOutputProtected);
    return JobOutcome::kProtected;
  }
  if (!WriteFileSafely(platform, path, data, size)) {
    control->SetReason(kReasonOutputNotWritten);
    return JobOutcome::kNotWritten;
  }
  return JobOutcome::kWritten;
}

}  // namespace brassfinch
