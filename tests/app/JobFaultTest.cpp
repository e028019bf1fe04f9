// Whatever goes wrong while a job runs, an output that was there before is
// left byte for byte, and no stray file is left behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ConvertJob.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

struct Fault {
  // Shown on failure, but also compared by the test to recognise "source vanished", so that text
  // must change in both places.
  const char* what;
  // A plain function pointer, so the lambdas can capture nothing. It runs after both files are
  // written and listed, and before the drop.
  void (*arrange)(TestPlatform* platform,
                  const std::string& source,
                  const std::string& output);
};

const Fault kFaults[] = {
    {"write fails halfway",
     [](TestPlatform* p, const std::string&, const std::string&) {
       p->write_budget = 5;
     }},
    {"disk full",
     [](TestPlatform* p, const std::string&, const std::string&) {
       p->write_budget = 0;
     }},
    {"close fails",
     [](TestPlatform* p, const std::string&, const std::string&) {
       p->fail_close = true;
     }},
    {"folder not writable",
     [](TestPlatform* p, const std::string&, const std::string&) {
       p->fail_create = true;
     }},
    {"move refused",
     [](TestPlatform* p, const std::string&, const std::string&) {
       p->fail_move = true;
     }},
    {"read-only output",
     [](TestPlatform*, const std::string&, const std::string& output) {
       MakeReadOnly(output);
     }},
    {"source vanished",
     [](TestPlatform*, const std::string& source, const std::string&) {
       std::filesystem::remove(source);
     }},
    {"source locked",
     [](TestPlatform* p, const std::string&, const std::string&) {
       p->fail_open = true;
     }},
    {"source is a folder",
     [](TestPlatform*, const std::string& source, const std::string&) {
       std::filesystem::remove(source);
       // The folder takes the source's name, so the listing stays the same and the test needs no
       // special case for it.
       std::filesystem::create_directory(source);
     }},
};

// Each output must be the name the converter derives from the source; otherwise the old file would
// not be in its way. In the last entry, 08 02 is the size, 8 x 2, and AA 55 are its two rows.
const struct {
  const char* source;
  const char* output;
  const char* hex;
} kJobs[] = {
    // "Tune:d=8:c,e,g"
    {"tune.txt", "tune.dat", "54 75 6E 65 3A 64 3D 38 3A 63 2C 65 2C 67"},
    // A body with no picture in it.
    {"logo.nsl", "logo.vkt", "4E 53 4C 20 00 06 4E 41 4D 45 00 00"},
    {"logo.otb", "logo.vkt", "00 08 02 01 AA 55"},
};

TEST(JobFaultTest, OldOutputSurvivesEveryFault) {
  // These bytes match no native header, and the comparison covers the length too, so truncating or
  // appending shows as well as overwriting.
  const Bytes old_output(57, 0xA5);
  for (const auto& job : kJobs) {
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE(testing::Message() << job.source << ": " << fault.what);
      // A fresh folder and platform for each of the 27 pairs keep one fault from leaking into the
      // next.
      TempDir dir;
      TestPlatform platform;
      FakeWindow window(platform);
      const std::string source = dir.Path(job.source);
      const std::string output = dir.Path(job.output);
      WriteFile(source, HexBytes(job.hex));
      WriteFile(output, old_output);
      const std::vector<std::string> entries = dir.Entries();
      fault.arrange(&platform, source, output);

      DispatchDroppedFile(window, source.c_str());
      EXPECT_EQ(old_output, ReadFile(output));
      std::vector<std::string> after = dir.Entries();
      // This fault removed the source after the first listing, so its name is added back. Sorting
      // then restores the order that appending broke.
      if (std::string(fault.what) == "source vanished")
        after.push_back(std::filesystem::path(source).filename().string());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(entries, after);
    }
  }
}

TEST(JobFaultTest, UnreadableSourceWritesNothing) {
  TempDir dir;
  TestPlatform platform;
  FakeWindow window(platform);
  // WriteFile is not given this platform, so the source can still be prepared after the flag is
  // set.
  platform.fail_open = true;
  WriteFile(dir.Path("there.nol"), "unreadable");
  DispatchDroppedFile(window, dir.Path("there.nol").c_str());
  // This source was never created, so a missing file is covered beside one that exists but cannot
  // be opened.
  DispatchDroppedFile(window, dir.Path("gone.rtx").c_str());
  EXPECT_EQ(std::vector<std::string>{"there.nol"}, dir.Entries());
}

}  // namespace
}  // namespace brassfinch
