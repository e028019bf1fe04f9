#ifndef BRASSFINCH_BASE_FILE_IO_H_
#define BRASSFINCH_BASE_FILE_IO_H_

#include <cstddef>
#include <memory>

#include "base/JobControl.h"
#include "base/Platform.h"

namespace brassfinch {

// The first bytes of a file. `bytes` has room for the limit asked for plus
// one; the byte at `count` is always 0, so text can be read as a terminated
// string. Only the first `count` bytes came from the file.
struct FileHead {
  std::unique_ptr<unsigned char[]> bytes;
  size_t count = 0;
  // The whole file's size when it was opened: more than `count` when the
  // limit cut the file.
  uint64_t file_size = 0;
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

// What became of a job's output file.
enum class JobOutcome {
  kWritten,       // replaced or created with what the source gave
  kBlankWritten,  // the source gave nothing; a blank logo or an empty
                  // ringtone was written where no file was
  kKept,          // the source gave nothing; the file there was left alone
  kProtected,     // the output is read-only or a folder: left alone
  kNotWritten,    // the output could not be written; the old one stays
  kSkipped,       // no job ran: no extension, or no room for the output name
  kStopped,       // abandoned on request; nothing was written
};

// Writes the output of a job, the one rule for every kind of job: a source
// that gave something (`loaded` is 1) replaces the output whole; a source
// that gave nothing (it could not be opened, its loader refused it, or it
// held no picture or no instruction) still leaves an output, blank or
// empty, but never in place of a file that is there, which may be an
// earlier conversion or the very file that was dropped. A job that was
// asked to stop writes nothing. Reasons for outputs left alone go to
// `control`, which may be null.
JobOutcome WriteJobOutput(Platform& platform,
                          const char* path,
                          const unsigned char* data,
                          size_t size,
                          int loaded,
                          JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_FILE_IO_H_
