/*
 * Checks reading the head of a file, reading at given offsets from several threads, and replacing
 * a file so that a failure leaves the old one whole. Real files in a temporary folder are used
 * throughout; TestPlatform stands between the code and the system where a test makes a write,
 * close, move or create fail, while the threaded test runs on the native platform. The replacement
 * tests share a fixture that puts an old output in place first, then compare both its bytes and
 * the folder's list of names.
 */
#include "base/FileIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "base/Platform.h"

#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

TEST(ReadFileHeadTest, ReadsAtMostTheLimitAndCountsWhatArrived) {
  TempDir dir;
  TestPlatform platform;
  Bytes content(2000);
  // The byte at offset 1028 comes out as 29, not 0, so the zero checked after a read cut at 1028
  // bytes cannot be the file's own.
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<unsigned char>(i * 7 + 1);
  WriteFile(dir.Path("big"), content);
  WriteFile(dir.Path("small"), Bytes{1, 2, 3});
  WriteFile(dir.Path("empty"), Bytes{});

  static const struct {
    const char* name;
    size_t count;
  } kCases[] = {{"big", 1028}, {"small", 3}, {"empty", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FileHead head;
    ASSERT_EQ(1, ReadFileHead(platform, dir.Path(c.name).c_str(), 1028, &head));
    ASSERT_EQ(c.count, head.count);
    EXPECT_EQ(0,
              std::memcmp(head.bytes.get(),
                          c.count == 3 ? Bytes{1, 2, 3}.data() : content.data(),
                          c.count));
    // This index is one past the bytes read, so a read that reaches the limit of 1028 needs a
    // buffer of at least 1029.
    EXPECT_EQ(0, head.bytes[head.count]);  // always terminated
  }
}

// Reads at given places, on several threads at once, each getting the
// bytes of its own place whatever the others do; short only at the end.
TEST(InputFileTest, ReadsAtAnyPlaceFromSeveralThreadsAtOnce) {
  TempDir dir;
  Bytes content(3 * 1024 * 1024 + 17);
  // i * 131 alone would repeat every 256 bytes; adding i / 256 shifts each block by one, so a read
  // from a neighbouring block shows.
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<unsigned char>(i * 131 + i / 256);
  WriteFile(dir.Path("big"), content);
  std::unique_ptr<Platform> platform = MakeNativePlatform();
  std::unique_ptr<InputFile> file =
      platform->OpenForReading(dir.Path("big").c_str());
  ASSERT_TRUE(file);
  // The threads below share this one file object without a lock, so the test goes no further
  // unless the file reports that it allows this.
  ASSERT_TRUE(file->ReadsAtOnce());

  constexpr size_t kThreads = 7;
  constexpr size_t kPiece = 4099;
  // Each thread counts in its own element, so no lock is needed, and the counts are read only
  // after the joins.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Bytes got(kPiece);
      // Thread t takes every seventh piece: thread 1 reads at 4099, then at 32792. Together the
      // threads cover the file once, with neighbouring pieces read by different threads.
      for (size_t at = t * kPiece; at < content.size();
           at += kThreads * kPiece) {
        // The last piece starts at 3143933 and has 1812 bytes left. A full 4099 are still asked
        // for, so ReadAt itself must stop at the end.
        const size_t want = std::min(kPiece, content.size() - at);
        if (file->ReadAt(at, got.data(), kPiece) != want ||
            std::memcmp(got.data(), content.data() + at, want) != 0)
          ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(std::vector<int>(kThreads, 0), wrong);

  unsigned char byte = 0;
  EXPECT_EQ(0u, file->ReadAt(content.size(), &byte, 1));
  EXPECT_EQ(0u, file->ReadAt(uint64_t{1} << 62, &byte, 1));
  // Read goes on from wherever Seek puts it.
  ASSERT_EQ(1, file->Seek(5));
  ASSERT_EQ(1u, file->Read(&byte, 1));
  EXPECT_EQ(content[5], byte);
}

TEST(ReadFileHeadTest, GivesNothingForWhatIsNoRegularFile) {
  TempDir dir;
  TestPlatform platform;
  std::filesystem::create_directory(dir.Path("folder"));
  for (const std::string& path : {dir.Path("missing"), dir.Path("folder")}) {
    SCOPED_TRACE(path);
    FileHead head;
    // A value no read here could give, as the limit is 16; it must survive the failure.
    head.count = 99;
    EXPECT_EQ(0, ReadFileHead(platform, path.c_str(), 16, &head));
    EXPECT_EQ(99u, head.count);
  }
}

class WriteFileSafelyTest : public testing::Test {
 protected:
  void SetUp() override {
    output_ = dir_.Path("logo.vkt");
    WriteFile(output_, old_);
  }
  int Write() {
    return WriteFileSafely(platform_, output_.c_str(), new_.data(),
                           new_.size());
  }
  // The old output is there, byte for byte, and nothing else is.
  void ExpectOldOutputOnly() {
    EXPECT_EQ(old_, ReadFile(output_));
    EXPECT_EQ(std::vector<std::string>{"logo.vkt"}, dir_.Entries());
  }

  TempDir dir_;
  TestPlatform platform_;
  std::string output_;
  // Parentheses make 538 bytes of 0x5A; braces would mean a list of two elements. The new content
  // has ten bytes, so leftovers of the old would show.
  Bytes old_ = Bytes(538, 0x5A);
  Bytes new_ = HexBytes("56 4B 54 20 01 00 00 48 0E 01");
};

TEST_F(WriteFileSafelyTest, ReplacesAndCreates) {
  EXPECT_EQ(1, Write());
  EXPECT_EQ(new_, ReadFile(output_));
  EXPECT_EQ(std::vector<std::string>{"logo.vkt"}, dir_.Entries());

  std::string fresh = dir_.Path("fresh.dat");
  EXPECT_EQ(1, WriteFileSafely(platform_, fresh.c_str(), nullptr, 0));
  EXPECT_TRUE(FileExists(fresh));
  EXPECT_TRUE(ReadFile(fresh).empty());
}

TEST_F(WriteFileSafelyTest, EmptyContentReplacesOldContent) {
  new_.clear();
  EXPECT_EQ(1, Write());
  EXPECT_TRUE(FileExists(output_));
  EXPECT_TRUE(ReadFile(output_).empty());
}

TEST_F(WriteFileSafelyTest, FailuresKeepTheOldOutput) {
  static const struct {
    const char* what;
    void (*arrange)(TestPlatform*);
  } kCases[] = {
      {"write fails halfway", [](TestPlatform* p) { p->write_budget = 4; }},
      {"disk full at once", [](TestPlatform* p) { p->write_budget = 0; }},
      {"close fails", [](TestPlatform* p) { p->fail_close = true; }},
      {"move fails", [](TestPlatform* p) { p->fail_move = true; }},
      {"cannot create", [](TestPlatform* p) { p->fail_create = true; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new platform for each case keeps one fault from carrying over into the next. The old
    // output is shared, so each case also relies on the ones before having left it alone.
    TestPlatform platform;
    c.arrange(&platform);
    EXPECT_EQ(0, WriteFileSafely(platform, output_.c_str(), new_.data(),
                                 new_.size()));
    ExpectOldOutputOnly();
  }
}

TEST_F(WriteFileSafelyTest, ReadOnlyOutputIsLeftAlone) {
  // Also when running as root, whom the system would let write.
  MakeReadOnly(output_);
  EXPECT_EQ(0, Write());
  ExpectOldOutputOnly();
}

TEST_F(WriteFileSafelyTest, FolderInTheWayIsLeftAlone) {
  // The file from SetUp has to go first, so that a folder can take its name.
  std::filesystem::remove(output_);
  std::filesystem::create_directory(output_);
  EXPECT_EQ(0, Write());
  EXPECT_TRUE(std::filesystem::is_directory(output_));
  EXPECT_EQ(std::vector<std::string>{"logo.vkt"}, dir_.Entries());
}

TEST_F(WriteFileSafelyTest, MissingFolderLeavesNothing) {
  std::string path = dir_.Path("no/such/folder/out.vkt");
  EXPECT_EQ(0,
            WriteFileSafely(platform_, path.c_str(), new_.data(), new_.size()));
  ExpectOldOutputOnly();
}

}  // namespace
}  // namespace brassfinch
