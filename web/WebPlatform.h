#ifndef BRASSFINCH_WEB_WEB_PLATFORM_H_
#define BRASSFINCH_WEB_WEB_PLATFORM_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Platform.h"

namespace brassfinch {

// A source file as the page holds it: read through the script a slice at a
// time, so that a file of any size costs only the bytes a loader asks for.
class BrowserInputFile : public InputFile {
 public:
  BrowserInputFile(int file, uint64_t size) : file_(file), size_(size) {}
  size_t Read(void* buffer, size_t size) override;
  int Seek(uint64_t offset) override;
  uint64_t Size() const override { return size_; }
  // The script's number for the file.
  int file() const { return file_; }

 private:
  int file_;
  uint64_t size_;
  uint64_t pos_ = 0;
};

// The files of a web page: the sources the person gave, each under a path
// of its own ("/drop/3/logo.bmp"), and the outputs written beside them,
// kept in memory until the page has taken them.
class WebPlatform : public Platform {
 public:
  using Bytes = std::vector<unsigned char>;

  PathStyle Paths() const override { return PathStyle(); }
  std::unique_ptr<InputFile> OpenForReading(const char* path) override;
  int Exists(const char* path) override;
  int IsProtected(const char*) override { return 0; }
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override;
  int MoveOver(const char* from, const char* to) override;
  int Remove(const char* path) override;
  // A page has no bell: every result says what happened in its line.
  void Beep() override {}

  // Makes the script's file `file` the source at `path`.
  void AddSource(const std::string& path, int file);
  // Hands over the bytes written at `path` (empty when none were) and
  // forgets them; the name stays taken, as a file on disk would.
  Bytes TakeOutput(const std::string& path);

 private:
  std::map<std::string, int> sources_;
  // Outputs and temporaries being written, by path.
  std::map<std::string, Bytes> files_;
  // Outputs handed to the page already.
  std::set<std::string> taken_;
  unsigned temp_counter_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_WEB_WEB_PLATFORM_H_
