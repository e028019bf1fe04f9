#include <windows.h>

#include <shellapi.h>

#include "platform/win32/CommandLine.h"

#include <cwchar>
#include <utility>

#include "platform/win32/Win32Platform.h"

namespace brassfinch {

int CommandLineArguments(std::vector<std::string>* arguments) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide)
    return 1;
  int all = 1;
  for (int i = 1; i < count; ++i) {
    std::string argument;
    if (Utf16ToUtf8(wide[i], std::wcslen(wide[i]), &argument))
      arguments->push_back(std::move(argument));
    else
      all = 0;
  }
  LocalFree(wide);
  return all;
}

}  // namespace brassfinch
