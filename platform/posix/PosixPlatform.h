#ifndef BRASSFINCH_PLATFORM_POSIX_POSIX_PLATFORM_H_
#define BRASSFINCH_PLATFORM_POSIX_POSIX_PLATFORM_H_

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/Platform.h"

namespace brassfinch {

// Files through the POSIX calls; the beep is the terminal bell, which a
// window binding replaces by the display's.
class PosixPlatform : public Platform {
 public:
  PosixPlatform();
  PathStyle Paths() const override;
  std::unique_ptr<InputFile> OpenForReading(const char* path) override;
  int Exists(const char* path) override;
  int IsProtected(const char* path) override;
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override;
  int MoveOver(const char* from, const char* to) override;
  int Remove(const char* path) override;
  int FileIdentity(const char* path, std::string* identity) override;
  int UsableProcessors() const override;
  void Beep() override;
  FileFault LastFault() const override;

 private:
  // 0666 less the process's file mode mask, read once.
  mode_t new_file_mode_ = 0644;
  // The temporaries that took their output's own name when closed, as no
  // file had it: MoveOver has nothing left to move for them.
  std::mutex placed_mutex_;
  std::vector<std::string> placed_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_POSIX_POSIX_PLATFORM_H_
