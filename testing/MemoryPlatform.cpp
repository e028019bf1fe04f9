/*
 * Keeps files as entries of one map, keyed by the exact path text. Open files refer to the map's
 * own bytes: adding other entries leaves them valid, but erasing or moving an entry ends the use
 * of files open on it. CreateTemporaryBeside makes an entry to write to, and MoveOver gives its
 * bytes the final name.
 */
#include "testing/MemoryPlatform.h"

#include <algorithm>
#include <cstring>

namespace brassfinch {

size_t MemoryInputFile::Read(void* buffer, size_t size) {
  // With 10 bytes and the position at 8, a request for 5 gives 2; at the end it gives 0.
  const size_t count =
      std::min(size, bytes_.size() - std::min(pos_, bytes_.size()));
  if (count)
    std::memcpy(buffer, bytes_.data() + pos_, count);
  pos_ += count;
  return count;
}

int MemoryInputFile::Seek(uint64_t offset) {
  pos_ = offset > bytes_.size() ? bytes_.size() : static_cast<size_t>(offset);
  return 1;
}

// Neither uses nor moves `pos_`, so calls on several threads do not affect each other.
size_t MemoryInputFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  const size_t at =
      offset > bytes_.size() ? bytes_.size() : static_cast<size_t>(offset);
  const size_t count = std::min(size, bytes_.size() - at);
  if (count)
    std::memcpy(buffer, bytes_.data() + at, count);
  return count;
}

int MemoryOutputFile::Write(const void* data, size_t size) {
  const unsigned char* begin = static_cast<const unsigned char*>(data);
  bytes_->insert(bytes_->end(), begin, begin + size);
  return 1;
}

std::unique_ptr<InputFile> MemoryPlatform::OpenForReading(const char* path) {
  auto it = files.find(path);
  if (it == files.end())
    return nullptr;
  return std::make_unique<MemoryInputFile>(it->second);
}

int MemoryPlatform::Exists(const char* path) {
  return files.count(path) != 0;
}

int MemoryPlatform::IsProtected(const char* path) {
  return protected_paths.count(path) != 0;
}

std::unique_ptr<OutputFile> MemoryPlatform::CreateTemporaryBeside(
    const char* path,
    std::string* temp_path) {
  *temp_path = std::string(path) + ".tmp" + std::to_string(++temp_counter_);
  Bytes& bytes = files[*temp_path];
  bytes.clear();
  return std::make_unique<MemoryOutputFile>(&bytes);
}

int MemoryPlatform::MoveOver(const char* from, const char* to) {
  auto it = files.find(from);
  if (it == files.end())
    return 0;
  // Taken out before the erase, which destroys the entry; this order also keeps the bytes when
  // both names are equal.
  Bytes moved = std::move(it->second);
  files.erase(it);
  files[to] = std::move(moved);
  return 1;
}

int MemoryPlatform::Remove(const char* path) {
  return files.erase(path) != 0;
}

}  // namespace brassfinch
