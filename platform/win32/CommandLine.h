#ifndef BRASSFINCH_PLATFORM_WIN32_COMMAND_LINE_H_
#define BRASSFINCH_PLATFORM_WIN32_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace brassfinch {

// One argument of a Windows command line, split as the C runtime splits it
// (spaces and tabs between arguments, double quotes around spaces, 2n
// backslashes before a quote giving n and a quote that opens or closes,
// 2n + 1 giving n and a plain quote, "" within quotes a plain quote), and
// whether it holds a "*" or "?" that stood outside quotes: only those are
// patterns, as in the Windows programs that expand them.
struct CommandLineWord {
  std::wstring text;
  bool pattern = false;
};

// The words of `line` after the program's own name (which ends at the first
// space or tab outside quotes, backslashes taken as they are).
std::vector<CommandLineWord> SplitCommandLine(const wchar_t* line);

// 1 when `name` matches `pattern`, where "*" stands for any run of
// characters and "?" for any one, letters compared without regard to case.
int MatchesWildcard(const std::wstring& pattern, const std::wstring& name);

// The files a pattern names, as the console programs of Windows expand
// them: the pattern's last part matched in the folder that the rest names
// (FindFirstFileExW), "." and ".." left out, sorted by name without regard
// to case, each with the pattern's folder part before it. A pattern whose
// folder part holds a wildcard, or that matches nothing, stays as it is,
// so that the program reports it as it reports a missing file.
std::vector<std::wstring> ExpandWildcard(const std::wstring& pattern);

// The program's arguments after its own name, from the system's UTF-16
// command line, each unquoted pattern expanded as above (but for options,
// words that start with "-" or "/", such as "/?"), in UTF-8 as the
// file calls take them, so that names in any script reach the files they
// name. An argument holding a unit that is no character (a lone surrogate)
// is left out, since in UTF-8 it would name another file; the return is
// then 0, else 1.
int CommandLineArguments(std::vector<std::string>* arguments);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_COMMAND_LINE_H_
