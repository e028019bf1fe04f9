#ifndef BRASSFINCH_PLATFORM_WIN32_WIN32_PLATFORM_H_
#define BRASSFINCH_PLATFORM_WIN32_WIN32_PLATFORM_H_

#include "base/Platform.h"

namespace brassfinch {

// Files through the narrow Windows file calls, in 260-byte path buffers; the
// beep is the system's simple beep.
class Win32Platform : public Platform {
 public:
  PathStyle Paths() const override;
  std::unique_ptr<InputFile> OpenForReading(const char* path) override;
  int Exists(const char* path) override;
  int IsProtected(const char* path) override;
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override;
  int MoveOver(const char* from, const char* to) override;
  int Remove(const char* path) override;
  void Beep() override;

 private:
  unsigned temp_counter_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_WIN32_PLATFORM_H_
