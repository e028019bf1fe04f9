#ifndef BRASSFINCH_BASE_PLATFORM_H_
#define BRASSFINCH_BASE_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/FileFault.h"

namespace brassfinch {

// How the host system spells paths. Windows separates folders with "\" as
// well as "/"; POSIX systems separate with "/" only. Neither puts a limit
// here: a path too long for the system fails in its file calls.
struct PathStyle {
  bool backslash_separates = false;
  // Longest path in characters, the terminator not counted; 0 for no limit.
  size_t max_length = 0;
};

// A source file opened for reading. Reads are sequential unless Seek moves
// or ReadAt names the place.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes; returns the count read, short only at the end
  // of the file or on a read error.
  virtual size_t Read(void* buffer, size_t size) = 0;
  // Moves to `offset` from the start. 1 on success, 0 on failure.
  virtual int Seek(uint64_t offset) = 0;
  // The file's size in bytes when it was opened.
  virtual uint64_t Size() const = 0;
  // Reads up to `size` bytes from `offset` on, as Read does; where Read
  // goes on afterwards is not defined (Seek first). Platforms with a
  // positional read use it; the plain form seeks, then reads.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t size) {
    return Seek(offset) ? Read(buffer, size) : 0;
  }
  // Whether ReadAt may be called from several threads at once (and only
  // ReadAt, while they do).
  virtual bool ReadsAtOnce() const { return false; }
};

// An output file being written. Nothing is final until Close returns 1.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // 1 when every byte was written, 0 otherwise.
  virtual int Write(const void* data, size_t size) = 0;
  // Flushes and closes; 1 when everything reached the file.
  virtual int Close() = 0;
};

// What the portable core asks of the system it runs on: files and the bell.
// The window programs hand one of these to the jobs; tests use a real one
// or wrap it to count beeps and inject faults.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual PathStyle Paths() const = 0;

  // Opens an existing regular file for reading, without sharing where the
  // system can lock, with a sequential-access hint. Null on any failure,
  // and for anything that is not a regular file (a folder, a pipe).
  virtual std::unique_ptr<InputFile> OpenForReading(const char* path) = 0;

  // 1 when something, a file or a folder, exists at `path`.
  virtual int Exists(const char* path) = 0;

  // 1 when `path` names an existing file that must not be replaced: the
  // read-only attribute on Windows, no write permission bit at all on POSIX
  // (also for a user the system would let write anyway), or a folder.
  virtual int IsProtected(const char* path) = 0;

  // Creates a new, empty file in the folder of `path`, under a name no other
  // file has, to be moved over `path` once written; stores that name in
  // `temp_path`. Null on failure. The new file already has what the file at
  // `path` has that a replacement should keep (permission bits, owner and
  // group where the system lets them be given; attributes on Windows), or
  // the usual settings of a new file when there is none.
  virtual std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) = 0;

  // Moves `from` over `to`, replacing `to` in one step. 1 on success.
  virtual int MoveOver(const char* from, const char* to) = 0;

  // Removes a file. 1 on success.
  virtual int Remove(const char* path) = 0;

  // Stores in `identity` what tells the file at `path` apart from every
  // other file on the system (device and file number), so that two names
  // of one file (case folded, linked, spelled differently) are seen as one.
  // 0 when the file does not exist or the system gives no such thing.
  virtual int FileIdentity(const char* /*path*/, std::string* /*identity*/) {
    return 0;
  }

  // How many processors the calling thread, and the threads it starts, may
  // run on: those the system's processor affinity leaves the process (as
  // taskset or a container's processor set give it). 0 when the platform
  // cannot tell.
  virtual int UsableProcessors() const { return 0; }

  // The simple system beep.
  virtual void Beep() = 0;

  // Why the last of these calls that failed on the calling thread did so:
  // OpenForReading, CreateTemporaryBeside, an output file's Write and
  // Close, MoveOver. Calls that succeed leave it as it was, so it is asked
  // right after the failure it is to explain. kOther where the platform
  // keeps no account.
  virtual FileFault LastFault() const { return FileFault::kOther; }
};

// The platform of the system the program was built for.
std::unique_ptr<Platform> MakeNativePlatform();

}  // namespace brassfinch

#endif  // BRASSFINCH_BASE_PLATFORM_H_
