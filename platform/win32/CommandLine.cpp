#include <windows.h>

#include "platform/win32/CommandLine.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/win32/Win32Platform.h"

namespace brassfinch {
namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

bool IsWildcard(wchar_t c) {
  return c == L'*' || c == L'?';
}

// The length of a pattern's folder part: up to its last "\" or "/", or
// after a drive's ":" ("C:*.bmp").
size_t FolderLength(const std::wstring& pattern) {
  const size_t slash = pattern.find_last_of(L"\\/");
  if (slash != std::wstring::npos)
    return slash + 1;
  if (pattern.size() >= 2 && pattern[1] == L':')
    return 2;
  return 0;
}

// Letters compared as the file system compares names, without regard to
// case in any script.
bool SameLetter(wchar_t a, wchar_t b) {
  return a == b || CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

bool NameBefore(const std::wstring& a, const std::wstring& b) {
  const int order =
      CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                           static_cast<int>(b.size()), TRUE);
  if (order != CSTR_EQUAL)
    return order == CSTR_LESS_THAN;
  return a < b;
}

}  // namespace

std::vector<CommandLineWord> SplitCommandLine(const wchar_t* line) {
  std::vector<CommandLineWord> words;
  if (!line)
    return words;
  const wchar_t* at = line;
  // The program's name: quotes only group, backslashes are themselves.
  bool quoted = false;
  for (; *at && (quoted || !IsBlank(*at)); ++at) {
    if (*at == L'"')
      quoted = !quoted;
  }
  for (;;) {
    while (IsBlank(*at))
      ++at;
    if (!*at)
      break;
    CommandLineWord word;
    quoted = false;
    while (*at && (quoted || !IsBlank(*at))) {
      if (*at == L'\\') {
        size_t backslashes = 0;
        while (*at == L'\\') {
          ++backslashes;
          ++at;
        }
        if (*at == L'"') {
          word.text.append(backslashes / 2, L'\\');
          if (backslashes % 2) {
            word.text += L'"';
            ++at;
          }
          // An even run leaves the quote to the code below.
        } else {
          word.text.append(backslashes, L'\\');
        }
        continue;
      }
      if (*at == L'"') {
        if (quoted && at[1] == L'"') {
          word.text += L'"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
        continue;
      }
      if (!quoted && IsWildcard(*at))
        word.pattern = true;
      word.text += *at++;
    }
    words.push_back(std::move(word));
  }
  return words;
}

int MatchesWildcard(const std::wstring& pattern, const std::wstring& name) {
  // The classic walk with one point to go back to: the last "*" seen and
  // the name's position when it was seen.
  size_t p = 0;
  size_t n = 0;
  size_t star = std::wstring::npos;
  size_t star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' || SameLetter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::wstring::npos) {
      p = star + 1;
      n = ++star_name;
    } else {
      return 0;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*')
    ++p;
  return p == pattern.size();
}

std::vector<std::wstring> ExpandWildcard(const std::wstring& pattern) {
  const size_t folder_length = FolderLength(pattern);
  const std::wstring folder = pattern.substr(0, folder_length);
  const std::wstring last = pattern.substr(folder_length);
  if (last.empty() || std::any_of(folder.begin(), folder.end(), IsWildcard))
    return {pattern};
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // The system also matches the short 8.3 names ("*.htm" finds
      // "page.html"): only the long name counts.
      if (name != L"." && name != L".." && MatchesWildcard(last, name))
        names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  if (names.empty())
    return {pattern};
  std::sort(names.begin(), names.end(), NameBefore);
  for (std::wstring& name : names)
    name.insert(0, folder);
  return names;
}

int CommandLineArguments(std::vector<std::string>* arguments) {
  int all = 1;
  for (const CommandLineWord& word : SplitCommandLine(GetCommandLineW())) {
    std::vector<std::wstring> texts{word.text};
    // Options ("-f", "/?") are never file patterns.
    const bool option = word.text[0] == L'-' || word.text[0] == L'/';
    if (word.pattern && !option)
      texts = ExpandWildcard(word.text);
    for (const std::wstring& text : texts) {
      std::string argument;
      if (Utf16ToUtf8(text.c_str(), text.size(), &argument))
        arguments->push_back(std::move(argument));
      else
        all = 0;
    }
  }
  return all;
}

}  // namespace brassfinch
