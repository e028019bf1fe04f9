#include "base/FileIo.h"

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

JobOutcome WriteJobOutput(Platform& platform,
                          const char* path,
                          const unsigned char* data,
                          size_t size,
                          int loaded,
                          JobControl* control) {
  JobControl fallback;
  if (!control)
    control = &fallback;
  if (control->StopRequested()) {
    control->SetReason(kReasonStoppedBeforeOutput);
    return JobOutcome::kStopped;
  }
  // A loader that refused its source may have said why; if none did, say
  // at least this much.
  if (!loaded)
    control->SetReason(kReasonNothingRead);
  if (!loaded && platform.Exists(path))
    return JobOutcome::kKept;
  if (platform.IsProtected(path)) {
    control->SetReason(kReasonOutputProtected);
    return JobOutcome::kProtected;
  }
  if (!WriteFileSafely(platform, path, data, size)) {
    control->SetReason(kReasonOutputNotWritten);
    return JobOutcome::kNotWritten;
  }
  return loaded ? JobOutcome::kWritten : JobOutcome::kBlankWritten;
}

}  // namespace brassfinch
