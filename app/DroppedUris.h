#ifndef BRASSFINCH_APP_DROPPED_URIS_H_
#define BRASSFINCH_APP_DROPPED_URIS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brassfinch {

// Turns the text of a drop, one entry per line, into local paths, in the
// order of the list, appended to `paths`. Two kinds of entry name a file:
//
// - A "file:" URI whose host is empty or "localhost" ("file:///p",
//   "file://localhost/p", also "file:/p"). Its "%XX" escapes are decoded to
//   the exact bytes of the path; a "%" that starts no escape stays as it
//   is, since some senders put names in raw. "?" and "#" are taken as part
//   of the name: dropped file URIs never carry a query or fragment, and a
//   raw name may hold either.
// - An absolute path, taken as it stands, without decoding. The toolkit
//   asks a drag source for its plain-text form whenever it offers one, and
//   file managers fill that form with bare paths.
//
// Everything else is skipped: empty lines, "#" comment lines, other
// schemes, other hosts, relative names and other text, and entries with a
// zero byte, which no path can hold and which would cut the name short.
// Lines end with "\n" or "\r\n".
void ParseDroppedUriList(const char* text,
                         size_t size,
                         std::vector<std::string>* paths);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_DROPPED_URIS_H_
