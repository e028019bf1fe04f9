/*
 * Serves the converter's file calls without a disk: sources are read through the script by number,
 * outputs are byte vectors keyed by path. An output begins as a temporary entry, is filled through
 * its writer, and MoveOver renames it to its final path. TakeOutput then empties that entry but
 * records the path, so Exists still reports it.
 */
#include "web/WebPlatform.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "web/BrowserFiles.h"

namespace brassfinch {
namespace {

// A file being written into memory, appended to bytes the platform holds.
class MemoryOutput : public OutputFile {
 public:
  // Points into a map entry, which stays put while other entries come and go; erasing or moving
  // this one ends the writer's use.
  explicit MemoryOutput(std::vector<unsigned char>* bytes) : bytes_(bytes) {}
  int Write(const void* data, size_t size) override {
    const unsigned char* begin = static_cast<const unsigned char*>(data);
    bytes_->insert(bytes_->end(), begin, begin + size);
    return 1;
  }
  int Close() override { return 1; }

 private:
  std::vector<unsigned char>* bytes_;
};

}  // namespace

size_t BrowserInputFile::Read(void* buffer, size_t size) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < size && pos_ < size_) {
    // The script takes its count as an int, so larger requests go in several rounds.
    const size_t want = std::min<size_t>(size - done, INT_MAX);
    const int got = bf_js_file_read(file_, static_cast<double>(pos_),
                                    out + done, static_cast<int>(want));
    // Failure and early end look alike to the caller: a count below `size`.
    if (got <= 0)
      break;
    done += static_cast<size_t>(got);
    pos_ += static_cast<uint64_t>(got);
  }
  return done;
}

int BrowserInputFile::Seek(uint64_t offset) {
  if (offset > size_)
    return 0;
  pos_ = offset;
  return 1;
}

std::unique_ptr<InputFile> WebPlatform::OpenForReading(const char* path) {
  auto it = sources_.find(path);
  if (it == sources_.end())
    return nullptr;
  const double size = bf_js_file_size(it->second);
  if (size < 0)
    return nullptr;
  return std::make_unique<BrowserInputFile>(it->second,
                                            static_cast<uint64_t>(size));
}

int WebPlatform::Exists(const char* path) {
  return sources_.count(path) || files_.count(path) || taken_.count(path);
}

std::unique_ptr<OutputFile> WebPlatform::CreateTemporaryBeside(
    const char* path,
    std::string* temp_path) {
  std::string name(path);
  // "/drop/3/a.vkt" leaves "/drop/3/"; without a slash, npos + 1 wraps to 0 and the whole name
  // goes.
  name.erase(name.find_last_of('/') + 1);
  name += ".bf" + std::to_string(++temp_counter_) + ".tmp";
  *temp_path = name;
  Bytes& bytes = files_[name];
  bytes.clear();
  return std::make_unique<MemoryOutput>(&bytes);
}

int WebPlatform::MoveOver(const char* from, const char* to) {
  auto it = files_.find(from);
  if (it == files_.end())
    return 0;
  // Taken out before the erase, so the bytes survive even when both paths are equal.
  Bytes moved = std::move(it->second);
  files_.erase(it);
  files_[to] = std::move(moved);
  taken_.erase(to);
  return 1;
}

int WebPlatform::Remove(const char* path) {
  // Sources and taken names are untouched, so those paths still exist afterwards.
  return files_.erase(path) != 0;
}

void WebPlatform::AddSource(const std::string& path, int file) {
  sources_[path] = file;
}

WebPlatform::Bytes WebPlatform::TakeOutput(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end())
    return {};
  Bytes bytes = std::move(it->second);
  files_.erase(it);
  taken_.insert(path);
  return bytes;
}

}  // namespace brassfinch
