#ifndef BRASSFINCH_TESTING_TEST_FILES_H_
#define BRASSFINCH_TESTING_TEST_FILES_H_

#include <filesystem>
#include <string>
#include <vector>

namespace brassfinch {

using Bytes = std::vector<unsigned char>;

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

#endif  // BRASSFINCH_TESTING_TEST_FILES_H_
