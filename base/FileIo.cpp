#include "base/FileIo.h"

#include <new>
#include <string>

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
  int written = size == 0 || temp->Write(data, size);
  int closed = temp->Close();
  temp.reset();
  if (written && closed && platform.MoveOver(temp_path.c_str(), path))
    return 1;
  platform.Remove(temp_path.c_str());
  return 0;
}

int WriteJobOutput(OpenFailureWatch& watch,
                   const char* path,
                   const unsigned char* data,
                   size_t size) {
  if (watch.open_failed() && watch.Exists(path))
    return 0;
  return WriteFileSafely(watch, path, data, size);
}

}  // namespace brassfinch
