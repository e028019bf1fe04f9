/*
 * Writes a whole text to standard output or standard error, repeating the call after a short or
 * interrupted write.
 */
#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "platform/cli/TextOutput.h"

namespace brassfinch {

int WriteText(TextStream stream, const std::string& utf8, std::string* why) {
  const int fd = stream == TextStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  size_t done = 0;
  while (done < utf8.size()) {
    const ssize_t n = write(fd, utf8.data() + done, utf8.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    // A return of 0 sets no errno, so it gets words of its own.
    if (n <= 0) {
      *why = n < 0 ? std::strerror(errno) : "nothing could be written";
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  return 1;
}

}  // namespace brassfinch
