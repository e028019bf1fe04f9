#include <windows.h>

#include <string>
#include <system_error>

#include "platform/cli/TextOutput.h"

namespace brassfinch {
namespace {

// The handle for `stream`: the standard one, or for a window program that
// has none, the console of the program that started it.
HANDLE StreamHandle(TextStream stream) {
  const DWORD which =
      stream == TextStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  HANDLE handle = GetStdHandle(which);
  if (handle && handle != INVALID_HANDLE_VALUE)
    return handle;
  static HANDLE console = [] {
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
      return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return console;
}

int Fail(std::string* why) {
  *why = std::system_category().message(static_cast<int>(GetLastError()));
  return 0;
}

}  // namespace

int WriteText(TextStream stream, const std::string& utf8, std::string* why) {
  HANDLE handle = StreamHandle(stream);
  if (handle == INVALID_HANDLE_VALUE) {
    *why = "no console and no standard handle";
    return 0;
  }
  if (utf8.empty())
    return 1;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows UTF-16 whatever its code page; the text's bytes
    // would be read in that code page.
    const int units = MultiByteToWideChar(
        CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), units);
    size_t done = 0;
    while (done < wide.size()) {
      DWORD wrote = 0;
      if (!WriteConsoleW(handle, wide.data() + done,
                         static_cast<DWORD>(wide.size() - done), &wrote,
                         nullptr) ||
          wrote == 0) {
        return Fail(why);
      }
      done += wrote;
    }
    return 1;
  }
  size_t done = 0;
  while (done < utf8.size()) {
    DWORD wrote = 0;
    if (!WriteFile(handle, utf8.data() + done,
                   static_cast<DWORD>(utf8.size() - done), &wrote, nullptr) ||
        wrote == 0) {
      return Fail(why);
    }
    done += wrote;
  }
  return 1;
}

}  // namespace brassfinch
