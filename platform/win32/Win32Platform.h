#ifndef BRASSFINCH_PLATFORM_WIN32_WIN32_PLATFORM_H_
#define BRASSFINCH_PLATFORM_WIN32_WIN32_PLATFORM_H_

#include <cstddef>
#include <string>

#include "base/Platform.h"

namespace brassfinch {

// Files through the wide Windows file calls. Paths come in UTF-8, as the
// core keeps them, and go to the system in UTF-16, a path on a drive or a
// share in the "\\?\" form, so that any path the system can hold works,
// whatever its script and up to the system's 32,767 units. The beep is the
// system's simple beep.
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
  int FileIdentity(const char* path, std::string* identity) override;
  int UsableProcessors() const override;
  void Beep() override;
  FileFault LastFault() const override;

 private:
  unsigned temp_counter_ = 0;
};

// UTF-16 text, as the system gives names, in UTF-8. 0, with `out` left
// alone, when the text holds a unit that is no character (a lone surrogate,
// which a file name may hold): turned into UTF-8 it would name another file.
int Utf16ToUtf8(const wchar_t* text, size_t length, std::string* out);

// UTF-8 text in UTF-16, for the wide calls that show it; a byte that is no
// part of a character shows as U+FFFD.
std::wstring Utf8ToUtf16(const std::string& text);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_WIN32_PLATFORM_H_
