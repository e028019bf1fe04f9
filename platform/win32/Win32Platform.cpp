#include <windows.h>

#include "platform/win32/Win32Platform.h"

#include <cstdio>
#include <cstring>

namespace brassfinch {
namespace {

// The longest narrow path, the terminator not counted.
constexpr size_t kMaxPathLength = MAX_PATH - 1;

// The longest name of a temporary file, and the shortest that still leaves
// enough names to choose from.
constexpr size_t kLongestTempName = 19;  // ".bf", 12 hex digits, ".tmp"
constexpr size_t kShortestTempName = 4;

class Win32InputFile : public InputFile {
 public:
  Win32InputFile(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~Win32InputFile() override { CloseHandle(file_); }

  size_t Read(void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const size_t left = size - done;
      const DWORD chunk =
          left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
      DWORD got = 0;
      if (!ReadFile(file_, static_cast<char*>(buffer) + done, chunk, &got,
                    nullptr) ||
          got == 0) {
        break;
      }
      done += got;
    }
    return done;
  }

  int Seek(uint64_t offset) override {
    if (offset > static_cast<uint64_t>(INT64_MAX))
      return 0;
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN) != 0;
  }

  uint64_t Size() const override { return size_; }

 private:
  HANDLE file_;
  uint64_t size_;
};

class Win32OutputFile : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE file) : file_(file) {}
  ~Win32OutputFile() override {
    if (file_ != INVALID_HANDLE_VALUE)
      CloseHandle(file_);
  }

  int Write(const void* data, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const size_t left = size - done;
      const DWORD chunk =
          left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
      DWORD put = 0;
      if (!WriteFile(file_, static_cast<const char*>(data) + done, chunk, &put,
                     nullptr) ||
          put == 0) {
        return 0;
      }
      done += put;
    }
    return 1;
  }

  int Close() override {
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    return file != INVALID_HANDLE_VALUE && CloseHandle(file) != 0;
  }

 private:
  HANDLE file_;
};

// The attributes for a file that is to replace the one at `path`: those of
// the old file that describe how it is kept (hidden, system, archive, not
// indexed), so that a replaced output looks as it did; normal for a new
// one. Read-only files are never replaced, so that bit never comes along.
DWORD ReplacementAttributes(const char* path) {
  const DWORD old = GetFileAttributesA(path);
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (old == INVALID_FILE_ATTRIBUTES || (old & FILE_ATTRIBUTE_DIRECTORY) ||
      (old & kKept) == 0)
    return FILE_ATTRIBUTE_NORMAL;
  return old & kKept;
}

}  // namespace

PathStyle Win32Platform::Paths() const {
  return PathStyle{true, kMaxPathLength};
}

std::unique_ptr<InputFile> Win32Platform::OpenForReading(const char* path) {
  // No sharing: nobody changes the file while it is read.
  HANDLE file =
      CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return nullptr;
  // Only files on disk are read: no devices, consoles or pipes.
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) ||
      size.QuadPart < 0) {
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32InputFile>(file,
                                          static_cast<uint64_t>(size.QuadPart));
}

int Win32Platform::Exists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

int Win32Platform::IsProtected(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return 0;
  return (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) !=
         0;
}

std::unique_ptr<OutputFile> Win32Platform::CreateTemporaryBeside(
    const char* path,
    std::string* temp_path) {
  // The folder part, with its final separator ("C:" alone included).
  size_t folder_length = 0;
  for (size_t i = 0; path[i]; ++i) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
      folder_length = i + 1;
  }
  if (folder_length > kMaxPathLength)
    return nullptr;
  // A folder near the length limit gets a shorter name, so that every file
  // whose own path fits can be replaced through a temporary one.
  size_t name_length = kMaxPathLength - folder_length;
  if (name_length > kLongestTempName)
    name_length = kLongestTempName;
  if (name_length < kShortestTempName)
    return nullptr;

  const DWORD attributes = ReplacementAttributes(path);
  const unsigned long long seed =
      (static_cast<unsigned long long>(GetTickCount64()) << 12) ^
      GetCurrentProcessId();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%08llx%04x", seed & 0xFFFFFFFFull,
                  ++temp_counter_ & 0xFFFFu);
    std::string name;
    if (name_length == kLongestTempName) {
      name = std::string(".bf") + digits + ".tmp";
    } else {
      // "~" and the last digits that fit, the counter's among them.
      const size_t kept = name_length - 1 < 12 ? name_length - 1 : 12;
      name = std::string("~") + (digits + 12 - kept);
    }
    std::string candidate(path, folder_length);
    candidate += name;
    HANDLE file = CreateFileA(
        candidate.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *temp_path = candidate;
      return std::make_unique<Win32OutputFile>(file);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return nullptr;
  }
  return nullptr;
}

int Win32Platform::MoveOver(const char* from, const char* to) {
  // Fails, and leaves both files as they were, when `to` is open elsewhere
  // without sharing or is read-only.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

int Win32Platform::Remove(const char* path) {
  return DeleteFileA(path) != 0;
}

void Win32Platform::Beep() {
  MessageBeep(0xFFFFFFFF);
}

std::unique_ptr<Platform> MakeNativePlatform() {
  return std::make_unique<Win32Platform>();
}

}  // namespace brassfinch
