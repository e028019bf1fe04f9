/*
 * Gives tests a folder of their own on disk, whole-file reads and writes, and conversion between
 * bytes and hex text. A test makes a TempDir and passes names through Path to get the full paths
 * the file helpers take; the destructor gives back write permission, then removes the folder.
 */
#include "testing/TestFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace brassfinch {
namespace {

// A file system path from a narrow path as the platform's own calls take it.
// On Windows those carry UTF-8 (the programs' code page), which the narrow
// conversion of std::filesystem does not follow.
std::filesystem::path NarrowPath(const std::string& path) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

}  // namespace

TempDir::TempDir() {
  // Shared by all TempDirs in the process, so two of them differ in name even if the random
  // numbers match.
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (;;) {
    root_ = std::filesystem::temp_directory_path() /
            ("brassfinch-test-" + std::to_string(random()) + "-" +
             std::to_string(counter++));
    // False means the name was taken, so the loop tries another; other failures throw and end it.
    if (std::filesystem::create_directory(root_))
      break;
  }
}

TempDir::~TempDir() {
  // Takes the errors of the calls below, since an exception leaving a destructor would end the
  // program.
  std::error_code error;
  // Give back write permission so that everything can be removed.
  for (auto& entry :
       std::filesystem::recursive_directory_iterator(root_, error))
    std::filesystem::permissions(entry.path(),
                                 std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(root_, error);
}

std::string TempDir::Path(const std::string& name) const {
  // `name` must be relative: joining an absolute path would replace the folder.
  return (root_ / NarrowPath(name)).string();
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(root_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const std::string& text) {
  WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(NarrowPath(path), error);
}

void MakeReadOnly(const std::string& path) {
  using std::filesystem::perms;
  std::filesystem::permissions(
      NarrowPath(path),
      perms::owner_write | perms::group_write | perms::others_write,
      std::filesystem::perm_options::remove);
}

Bytes HexBytes(const std::string& hex) {
  Bytes bytes;
  // The first digit of a pair, or -1 when none is waiting. Other characters are skipped even
  // inside a pair, so "4 A" gives 0x4A, and an odd last digit is dropped.
  int high = -1;
  for (char c : hex) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<unsigned char>(high << 4 | digit));
      high = -1;
    }
  }
  return bytes;
}

std::string ToHex(const Bytes& bytes) {
  std::string text;
  // Room for a space, two digits and the closing zero.
  char part[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(part, sizeof(part), i ? " %02X" : "%02X", bytes[i]);
    text += part;
  }
  return text;
}

}  // namespace brassfinch
