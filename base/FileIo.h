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
  kWritten,         // replaced or created with what the source gave
  kUpToDate,        // the file there already holds what the source gives;
                    // it was left untouched
  kNothingWritten,  // the source gave nothing and no file was there; none
                    // was written
  kKept,            // the file there was left alone: the source gave
                    // nothing, or only part of what it holds
  kProtected,       // the output is read-only for this user or a folder
  kNotWritten,      // the output could not be written; the old one stays
  kSkipped,         // no job ran: no extension, or no room for the output
                    // name
  kStopped,         // abandoned on request; nothing was written
};

// 1 when the output holds what the source gave: written, or already up to
// date.
inline int HoldsConversion(JobOutcome outcome) {
  return outcome == JobOutcome::kWritten || outcome == JobOutcome::kUpToDate;
}

// How much a source gave.
enum class SourceYield {
  kNothing,  // it could not be read, was refused, or held nothing to write
  kPartial,  // it broke off, and what came before the fault was kept
  kWhole,
};

// What a job asks of the writing of its output beyond the one rule.
struct OutputRules {
  // A partial source may replace a file that is there: the person asked
  // for it.
  int force = 0;
  // 1 when the file there, `old_size` bytes at `old_bytes`, already holds
  // what the new bytes hold, so that nothing need be written; null to
  // compare byte for byte. A format whose reader passes over some bytes
  // compares what it reads.
  int (*holds_the_same)(const unsigned char* old_bytes,
                        size_t old_size,
                        const unsigned char* bytes,
                        size_t size) = nullptr;
};

// Writes the output of a job, the one rule for every kind of job: only a
// source that gave something writes anything. A whole source replaces the
// output whole, unless the file there already holds the same (then it is
// left untouched: its times, links and attributes too); a partial one
// writes only where no file is, unless forced; a source that gave nothing
// writes nothing at all. A file this user may not write is left alone, and
// a job that was asked to stop writes nothing. Reasons for outputs left
// alone go to `control`, which may be null.
JobOutcome WriteJobOutput(Platform& platform,
                          const char* path,
                          const unsigned char* data,
                          size_t size,
                          SourceYield yield,
                          const OutputRules& rules,
                          JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_FILE_IO_H_
