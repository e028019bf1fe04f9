#ifndef BRASSFINCH_APP_DROPPED_URIS_H_
#define BRASSFINCH_APP_DROPPED_URIS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brassfinch {

// Turns the text of a drop, a URI list with one entry per line, into local
// paths, in the order of the list, appended to `paths`.
//
// An entry names a local file when it is a "file:" URI whose host is empty
// or "localhost" ("file:///p", "file://localhost/p", also "file:/p"). Its
// "%XX" escapes are decoded to the exact bytes of the path; a "%" that
// starts no escape stays as it is, since some senders put names in raw.
// "?" and "#" are taken as part of the name: dropped file URIs never carry
// a query or fragment, and a raw name may hold either. Everything else is
// skipped: empty lines, "#" comment lines, other schemes, other hosts, bare
// text, and entries that would decode to a path with a zero byte. Lines
// end with "\n" or "\r\n".
void ParseDroppedUriList(const char* text,
                         size_t size,
                         std::vector<std::string>* paths);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_DROPPED_URIS_H_
