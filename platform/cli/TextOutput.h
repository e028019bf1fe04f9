#ifndef BRASSFINCH_PLATFORM_CLI_TEXT_OUTPUT_H_
#define BRASSFINCH_PLATFORM_CLI_TEXT_OUTPUT_H_

#include <string>

namespace brassfinch {

enum class TextStream { kOutput, kError };

// Writes UTF-8 text to standard output or standard error at once, nothing
// kept back in a buffer, so that a script reading a pipe sees each line as
// it is written. To a file or a pipe the bytes go as they are; on a Windows
// console the text goes as UTF-16 through the console's own call, so that
// every character shows whatever the console's code page. A window
// program on Windows without standard handles writes to the console it
// was started from, if any. Returns 1 when everything was written; 0 and
// the system's words for the fault in `why` otherwise.
int WriteText(TextStream stream, const std::string& utf8, std::string* why);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_CLI_TEXT_OUTPUT_H_
