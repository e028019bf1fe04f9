#ifndef BRASSFINCH_PLATFORM_WIN32_COMMAND_LINE_H_
#define BRASSFINCH_PLATFORM_WIN32_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace brassfinch {

// The program's arguments after its own name, from the system's UTF-16
// command line, in UTF-8 as the file calls take them, so that names in any
// script reach the files they name. An argument holding a unit that is no
// character (a lone surrogate) is left out, since in UTF-8 it would name
// another file; the return is then 0, else 1.
int CommandLineArguments(std::vector<std::string>* arguments);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_COMMAND_LINE_H_
