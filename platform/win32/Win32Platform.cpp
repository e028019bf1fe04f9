#include <windows.h>

#include "platform/win32/Win32Platform.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace brassfinch {
namespace {

// Why the calling thread's last failed file call failed.
thread_local FileFault t_last_fault = FileFault::kNone;

// Keeps the cause of the failure that `error` (a system error code) names.
void RecordFault(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      t_last_fault = FileFault::kNotFound;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      t_last_fault = FileFault::kNoPermission;
      break;
    case ERROR_WRITE_PROTECT:
      t_last_fault = FileFault::kReadOnly;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      t_last_fault = FileFault::kNameTooLong;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      t_last_fault = FileFault::kDiskFull;
      break;
    default:
      t_last_fault = FileFault::kOther;
      break;
  }
}

// The longest path the wide calls take, in UTF-16 units, the terminator not
// counted.
constexpr size_t kMaxWidePathLength = 32767;

// The name of a temporary file: ".bf", 12 hex digits, ".tmp".
constexpr size_t kTempNameLength = 19;

int StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// 1 when the final name of `path` (after its last separator) ends in a dot
// or a space, which the system's path rules strip, and is not "." or "..".
int EndsInDotOrSpace(const std::wstring& path) {
  if (path.empty() || (path.back() != L'.' && path.back() != L' '))
    return 0;
  const size_t separator = path.find_last_of(L"\\/");
  const std::wstring name =
      path.substr(separator == std::wstring::npos ? 0 : separator + 1);
  return name != L"." && name != L"..";
}

// The path made whole as the system makes it whole ("." and ".." resolved,
// "/" turned into "\", relative paths put in the current folder). 0 on
// failure.
int FullPath(const std::wstring& given, std::wstring* full) {
  const DWORD needed = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (needed == 0)
    return 0;
  std::wstring whole(needed, L'\0');
  const DWORD got =
      GetFullPathNameW(given.c_str(), needed, whole.data(), nullptr);
  if (got == 0 || got >= needed)
    return 0;
  whole.resize(got);
  *full = std::move(whole);
  return 1;
}

// 1 when the final name of `path` is one the system keeps for a device in
// every folder: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 (with the
// superscript digits too), CONIN$ and CONOUT$, in any case, with any
// extension and spaces before it ("nul.tar.gz", "Con .vkt"). Such a name
// opens the device wherever it stands, never a file there.
int IsDeviceName(const std::wstring& path) {
  size_t start = path.find_last_of(L"\\/");
  if (start != std::wstring::npos)
    ++start;
  else
    start = path.size() >= 2 && path[1] == L':' ? 2 : 0;
  size_t end = path.find_first_of(L".:", start);
  if (end == std::wstring::npos)
    end = path.size();
  while (end > start && path[end - 1] == L' ')
    --end;
  std::wstring name = path.substr(start, end - start);
  for (wchar_t& unit : name) {
    if (unit >= L'a' && unit <= L'z')
      unit = static_cast<wchar_t>(unit - L'a' + L'A');
  }
  for (const wchar_t* device :
       {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (name == device)
      return 1;
  }
  if (name.size() != 4 ||
      (name.compare(0, 3, L"COM") != 0 && name.compare(0, 3, L"LPT") != 0))
    return 0;
  const wchar_t digit = name[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' ||
         digit == L'\u00B2' || digit == L'\u00B3';
}

// A path in UTF-8 as the wide calls take it: made whole as the system makes
// it whole and, when it names a drive or a share, in the "\\?\" form, which
// lifts the old limit of 259 characters and keeps a final name exactly as
// typed: "trail.bmp." names that file and never "trail.bmp". 0 when the
// path is not UTF-8 or is longer than the system takes.
int WholeWidePath(const char* path, std::wstring* wide) {
  const size_t length = std::strlen(path);
  if (length == 0 || length > static_cast<size_t>(INT_MAX))
    return 0;
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path,
                                        static_cast<int>(length), nullptr, 0);
  if (units <= 0)
    return 0;
  std::wstring given(static_cast<size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path,
                          static_cast<int>(length), given.data(),
                          units) != units) {
    return 0;
  }
  // Already in a form the system takes as it stands.
  if (StartsWith(given, L"\\\\?\\") || StartsWith(given, L"\\\\.\\")) {
    if (given.size() > kMaxWidePathLength)
      return 0;
    *wide = std::move(given);
    return 1;
  }
  std::wstring full;
  if (EndsInDotOrSpace(given)) {
    // Only the folder goes through the system's rules; the final name is
    // put back as it was given.
    const size_t separator = given.find_last_of(L"\\/");
    std::wstring folder;
    std::wstring name;
    if (separator != std::wstring::npos) {
      folder = given.substr(0, separator + 1);
      name = given.substr(separator + 1);
    } else if (given.size() > 2 && given[1] == L':') {
      folder = given.substr(0, 2);  // "C:name." is in C:'s current folder
      name = given.substr(2);
    } else {
      folder = L".";
      name = given;
    }
    if (!FullPath(folder, &full))
      return 0;
    if (full.empty() || full.back() != L'\\')
      full += L'\\';
    full += name;
  } else if (!FullPath(given, &full)) {
    return 0;
  }
  // Devices ("NUL" became "\\.\NUL") stay as they are.
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\"))
    *wide = std::move(full);
  else if (StartsWith(full, L"\\\\"))
    *wide = L"\\\\?\\UNC\\" + full.substr(2);
  else if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\')
    *wide = L"\\\\?\\" + full;
  else
    *wide = std::move(full);
  return wide->size() <= kMaxWidePathLength;
}

// The wide form of a path, as WholeWidePath makes it, for a file: 0, with
// the fault kept for LastFault, when there is none or the name is a
// device's, which is neither opened nor said to exist.
int WidePath(const char* path, std::wstring* wide) {
  if (!WholeWidePath(path, wide)) {
    // A path that is UTF-8 fails there only for its length.
    t_last_fault = FileFault::kNameTooLong;
    return 0;
  }
  if (IsDeviceName(*wide)) {
    t_last_fault = FileFault::kDeviceName;
    return 0;
  }
  return 1;
}

DWORD AttributesOf(const char* path) {
  std::wstring wide;
  if (!WidePath(path, &wide))
    return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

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

  // The place given with each read: reads of one handle from several
  // threads then never depend on its shared file pointer.
  size_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const uint64_t at = offset + done;
      const size_t left = size - done;
      const DWORD chunk =
          left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
      OVERLAPPED place = {};
      place.Offset = static_cast<DWORD>(at);
      place.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD got = 0;
      if (!ReadFile(file_, static_cast<char*>(buffer) + done, chunk, &got,
                    &place) ||
          got == 0) {
        break;
      }
      done += got;
    }
    return done;
  }

  bool ReadsAtOnce() const override { return true; }

 private:
  HANDLE file_;
  uint64_t size_;
};

// Marks an open file to be deleted once its last handle is closed (1), or
// takes that back (0). 1 on success.
int SetDeleteOnClose(HANDLE file, int delete_it) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = delete_it ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                    sizeof(disposition)) != 0;
}

// A new file being written. Until it is closed whole it is marked for
// deletion, so that a program that ends in between, however it ends, takes
// it along; closing takes the mark back once the bytes are on the disk.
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
        RecordFault(put == 0 ? ERROR_DISK_FULL : GetLastError());
        return 0;
      }
      done += put;
    }
    return 1;
  }

  // The bytes go to the disk before the file is closed, so that the move
  // over the old file never puts a partial one in its place after a crash,
  // and a full disk that the writes did not see shows here.
  int Close() override {
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
      return 0;
    const int kept = FlushFileBuffers(file) != 0 && SetDeleteOnClose(file, 0);
    if (!kept)
      RecordFault(GetLastError());
    if (!CloseHandle(file)) {
      RecordFault(GetLastError());
      return 0;
    }
    return kept;
  }

 private:
  HANDLE file_;
};

// The attributes for a file that is to replace the one at `path`: those of
// the old file that describe how it is kept (hidden, system, archive, not
// indexed), so that a replaced output looks as it did; normal for a new
// one. Read-only files are never replaced, so that bit never comes along.
DWORD ReplacementAttributes(const std::wstring& path) {
  const DWORD old = GetFileAttributesW(path.c_str());
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (old == INVALID_FILE_ATTRIBUTES || (old & FILE_ATTRIBUTE_DIRECTORY) ||
      (old & kKept) == 0)
    return FILE_ATTRIBUTE_NORMAL;
  return old & kKept;
}

}  // namespace

int Utf16ToUtf8(const wchar_t* text, size_t length, std::string* out) {
  if (length == 0) {
    out->clear();
    return 1;
  }
  if (length > static_cast<size_t>(INT_MAX))
    return 0;
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                        static_cast<int>(length), nullptr, 0,
                                        nullptr, nullptr);
  if (bytes <= 0)
    return 0;
  std::string utf8(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                          static_cast<int>(length), utf8.data(), bytes, nullptr,
                          nullptr) != bytes) {
    return 0;
  }
  *out = std::move(utf8);
  return 1;
}

PathStyle Win32Platform::Paths() const {
  // No limit of the core's own: a path too long for the system fails in the
  // file calls, which count its length in the system's units.
  return PathStyle{true, 0};
}

std::unique_ptr<InputFile> Win32Platform::OpenForReading(const char* path) {
  std::wstring wide;
  if (!WidePath(path, &wide))
    return nullptr;
  // No sharing: nobody changes the file while it is read. A folder does not
  // open without the backup flag, which is never given.
  HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    RecordFault(GetLastError());
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      t_last_fault = FileFault::kFolder;
    return nullptr;
  }
  // Only files on disk are read: no devices, consoles or pipes.
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) ||
      size.QuadPart < 0) {
    t_last_fault = FileFault::kOther;
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32InputFile>(file,
                                          static_cast<uint64_t>(size.QuadPart));
}

int Win32Platform::Exists(const char* path) {
  return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

int Win32Platform::IsProtected(const char* path) {
  std::wstring wide;
  if (!WidePath(path, &wide))
    return 0;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return 0;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
    return 1;
  // The file's access list decides whether this user may write it; the
  // folder's permission to replace it is not enough. A file open elsewhere
  // is not protected by that: its replacement fails, and says so.
  HANDLE file =
      CreateFileW(wide.c_str(), FILE_WRITE_DATA,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return 0;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
}

std::unique_ptr<OutputFile> Win32Platform::CreateTemporaryBeside(
    const char* path,
    std::string* temp_path) {
  // The folder of the whole path, with its final separator.
  std::wstring target;
  if (!WidePath(path, &target))
    return nullptr;
  const size_t separator = target.rfind(L'\\');
  if (separator == std::wstring::npos ||
      separator + 1 + kTempNameLength > kMaxWidePathLength) {
    t_last_fault = FileFault::kNameTooLong;
    return nullptr;
  }
  const std::wstring folder = target.substr(0, separator + 1);

  const DWORD attributes = ReplacementAttributes(target);
  const unsigned long long seed =
      (static_cast<unsigned long long>(GetTickCount64()) << 12) ^
      GetCurrentProcessId();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[kTempNameLength + 1];
    std::snprintf(name, sizeof(name), ".bf%08llx%04x.tmp", seed & 0xFFFFFFFFull,
                  ++temp_counter_ & 0xFFFFu);
    const std::wstring candidate =
        folder + std::wstring(name, name + std::strlen(name));
    HANDLE file = CreateFileW(
        candidate.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
        CREATE_NEW, attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // Where the system cannot mark it, the file is removed by whoever
      // gives it up, as before.
      SetDeleteOnClose(file, 1);
      // The folder came from a UTF-8 path, so it goes back to one.
      if (!Utf16ToUtf8(candidate.data(), candidate.size(), temp_path)) {
        CloseHandle(file);
        DeleteFileW(candidate.c_str());
        return nullptr;
      }
      return std::make_unique<Win32OutputFile>(file);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      RecordFault(error);
      return nullptr;
    }
  }
  t_last_fault = FileFault::kOther;
  return nullptr;
}

int Win32Platform::MoveOver(const char* from, const char* to) {
  // Fails, and leaves both files as they were, when `to` is open elsewhere
  // without sharing or is read-only.
  std::wstring wide_from;
  std::wstring wide_to;
  if (!WidePath(from, &wide_from) || !WidePath(to, &wide_to))
    return 0;
  if (!MoveFileExW(wide_from.c_str(), wide_to.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    RecordFault(GetLastError());
    return 0;
  }
  return 1;
}

int Win32Platform::Remove(const char* path) {
  std::wstring wide;
  return WidePath(path, &wide) && DeleteFileW(wide.c_str()) != 0;
}

int Win32Platform::FileIdentity(const char* path, std::string* identity) {
  std::wstring wide;
  if (!WidePath(path, &wide))
    return 0;
  // No access asked: only the file's information is read, whoever holds it.
  HANDLE file = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 0;
  BY_HANDLE_FILE_INFORMATION info;
  const int got = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!got)
    return 0;
  char text[64];
  std::snprintf(text, sizeof(text), "%08lx:%08lx%08lx",
                static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh),
                static_cast<unsigned long>(info.nFileIndexLow));
  *identity = text;
  return 1;
}

int Win32Platform::UsableProcessors() const {
  // Both masks are 0 for a process whose threads run in several processor
  // groups: it cannot be told then.
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    return 0;
  int count = 0;
  for (; process; process &= process - 1)
    ++count;
  return count;
}

void Win32Platform::Beep() {
  MessageBeep(0xFFFFFFFF);
}

FileFault Win32Platform::LastFault() const {
  return t_last_fault;
}

std::unique_ptr<Platform> MakeNativePlatform() {
  return std::make_unique<Win32Platform>();
}

std::wstring Utf8ToUtf16(const std::string& text) {
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
    return std::wstring();
  const int length = static_cast<int>(text.size());
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (units <= 0)
    return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(),
                          units) != units)
    return std::wstring();
  return wide;
}

}  // namespace brassfinch
