#ifndef BRASSFINCH_BASE_FILE_IO_H_
#define BRASSFINCH_BASE_FILE_IO_H_

#include <cstddef>
#include <memory>

#include "base/Platform.h"

namespace brassfinch {

// The first bytes of a file. `bytes` has room for the limit asked for plus
// one; the byte at `count` is always 0, so text can be read as a terminated
// string. Only the first `count` bytes came from the file.
struct FileHead {
  std::unique_ptr<unsigned char[]> bytes;
  size_t count = 0;
};

// Reads at most `limit` bytes from the start of an existing file. Returns 0
// when the file cannot be opened or no memory can be had; a read error is
// not reported, the count just says how many bytes arrived.
int ReadFileHead(Platform& platform,
                 const char* path,
                 size_t limit,
                 FileHead* head);

// Replaces the file at `path` with `size` bytes of `data`, or creates it.
// The bytes go to a new file beside it, which is moved over the old one only
// once every byte is written, so a failed write never leaves a damaged
// file. A protected file (see Platform::IsProtected) is left alone. Returns
// 1 when the file holds the new bytes, 0 when it holds what it held before;
// no temporary file is left behind either way.
int WriteFileSafely(Platform& platform,
                    const char* path,
                    const unsigned char* data,
                    size_t size);

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_FILE_IO_H_
