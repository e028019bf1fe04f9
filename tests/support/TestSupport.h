#ifndef BRASSFINCH_TESTS_SUPPORT_TEST_SUPPORT_H_
#define BRASSFINCH_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ConverterWindow.h"
#include "base/Platform.h"

namespace brassfinch {

using Bytes = std::vector<unsigned char>;

// The real platform, with beeps counted instead of sounded and hooks to make
// the file calls fail.
class TestPlatform : public Platform {
 public:
  TestPlatform();

  PathStyle Paths() const override;
  std::unique_ptr<InputFile> OpenForReading(const char* path) override;
  int Exists(const char* path) override;
  int IsProtected(const char* path) override;
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char* path,
      std::string* temp_path) override;
  int MoveOver(const char* from, const char* to) override;
  int Remove(const char* path) override;
  void Beep() override { ++beeps; }

  int beeps = 0;
  // Path rules to use instead of the system's, for testing them anywhere.
  std::unique_ptr<PathStyle> path_style;
  // Fault hooks.
  bool fail_open = false;
  bool fail_create = false;
  bool fail_move = false;
  bool fail_close = false;
  // Writes fail once this many bytes have been written; negative for never.
  long long write_budget = -1;
  // Bytes read from every file opened so far.
  uint64_t bytes_read = 0;
  // Every path opened for reading, in order.
  std::vector<std::string> opened;

 private:
  std::unique_ptr<Platform> native_;
};

// A window whose controls are set by the test.
class FakeWindow : public ConverterWindow {
 public:
  explicit FakeWindow(Platform& platform) : platform_(platform) {
    checked[kIdAuto] = 1;
  }
  int IsDlgButtonChecked(int control_id) const override {
    auto it = checked.find(control_id);
    return it == checked.end() ? 0 : it->second;
  }
  Platform& platform() override { return platform_; }
  // Checks one radio button and unchecks the other three.
  void Choose(int control_id);

  std::map<int, int> checked;

 private:
  Platform& platform_;
};

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const;
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

void WriteFile(const std::string& path, const Bytes& bytes);
void WriteFile(const std::string& path, const std::string& text);
// The whole file; empty when it cannot be read.
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Removes every write permission bit.
void MakeReadOnly(const std::string& path);

// Bytes from hex text such as "02 4A 3A".
Bytes HexBytes(const std::string& hex);
std::string ToHex(const Bytes& bytes);

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_TEST_SUPPORT_H_
