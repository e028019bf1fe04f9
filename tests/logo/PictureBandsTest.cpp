#include "logo/PictureBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/ForwardingPlatform.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/LogoCanvas.h"
#include "testing/BmpBuilder.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

// A value for every pixel that no band boundary could line up with.
uint32_t Noise(int x, int y) {
  uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^
               static_cast<uint32_t>(y) * 0x85EBCA77u;
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  return v ^ v >> 12;
}

Bytes NoisyBitmap(int width, int height, int bits, bool top_down) {
  BmpLayout layout;
  layout.width = width;
  layout.height = top_down ? -height : height;
  layout.bits = static_cast<uint32_t>(bits);
  if (bits <= 8) {
    std::vector<uint32_t> colours;
    for (int i = 0; i < (1 << bits); ++i)
      colours.push_back(Noise(i, 99) & 0xFFFFFF);
    layout.palette = PaletteBytes(colours);
  }
  if (bits == 16 || bits == 32) {
    layout.compression = 3;  // masks
    layout.masks = bits == 16 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                              : std::vector<uint32_t>{0xFF0000, 0xFF00, 0xFF};
  }
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  layout.pixels = StoredRows(width, height, bits, top_down,
                             [&](int x, int y) { return Noise(x, y) & mask; });
  return MakeBmp(layout);
}

// The stretch's sums of a picture, read by `threads` bands (0: in order on
// this thread, as a small picture is), and whether the rows failed.
struct Stretched {
  std::vector<uint64_t> sums;
  int32_t rows_done = 0;
  int failed = 0;
};

Stretched Stretch(Platform& platform,
                  const std::string& path,
                  Placement placement,
                  int32_t logo_width,
                  int32_t logo_height,
                  int threads,
                  JobControl* control = nullptr) {
  Stretched out;
  PictureFile picture;
  if (!picture.Open(platform, path.c_str())) {
    ADD_FAILURE() << "not opened";
    return out;
  }
  StretchPart part;
  part.place = PlacePicture(placement, picture.width(), picture.height(),
                            logo_width, logo_height);
  part.form =
      picture.layout().index_bits ? RowForm::kIndices : RowForm::kColours;
  part.layout = &picture.layout();
  PictureScaler scaler;
  if (!picture.Start(part.form, picture.width(), picture.height()) ||
      !StartScaler(part, &scaler)) {
    ADD_FAILURE() << "not started";
    return out;
  }
  if (threads == 0) {
    std::vector<PaletteRun> cut_runs;
    PictureRowBatch batch;
    while (picture.NextRows(&batch))
      AddBatch(part, batch, &scaler, &cut_runs);
  } else {
    EXPECT_EQ(1, StretchInBands(picture, part, threads, control, &scaler));
  }
  out.failed = picture.failed();
  out.rows_done = scaler.rows_done();
  out.sums.assign(scaler.sums(),
                  scaler.sums() + static_cast<size_t>(out.rows_done) *
                                      PictureScaler::kMaxTargetWidth);
  return out;
}

// Bands split the rows anywhere, within a target row, a source row across
// two target rows or a byte of one-bit pixels; their sums add up to
// exactly those of the rows read in order, however many there are.
TEST(PictureBandsTest, SumsAreThoseOfRowsInOrderWhateverTheThreads) {
  static const struct {
    int width, height, bits;
    bool top_down;
    Placement placement;
    int32_t logo_width, logo_height;
  } kCases[] = {
      {1001, 777, 1, false, Placement::kStretch, 84, 48},
      {999, 1003, 4, true, Placement::kStretch, 72, 14},
      {641, 2001, 8, false, Placement::kFill, 84, 48},  // rows cut
      {333, 517, 16, true, Placement::kFit, 84, 48},
      {777, 555, 24, false, Placement::kStretch, 83, 47},
      {257, 1999, 32, true, Placement::kFill, 160, 80},
      {13, 11, 24, false, Placement::kStretch, 7, 5},  // fewer rows than 7
  };
  TempDir dir;
  TestPlatform platform;
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << ", " << c.bits << " bits");
    const std::string path = dir.Path("noise.bmp");
    WriteFile(path, NoisyBitmap(c.width, c.height, c.bits, c.top_down));
    const Stretched in_order =
        Stretch(platform, path, c.placement, c.logo_width, c.logo_height, 0);
    ASSERT_EQ(0, in_order.failed);
    ASSERT_GT(in_order.rows_done, 0);
    for (int threads : {1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      const Stretched banded = Stretch(platform, path, c.placement,
                                       c.logo_width, c.logo_height, threads);
      EXPECT_EQ(0, banded.failed);
      EXPECT_EQ(in_order.rows_done, banded.rows_done);
      EXPECT_EQ(in_order.sums, banded.sums);
    }
  }
}

// The system's files, read in order only (no reads at a place from
// several threads), or with every read of bytes from `fail_from` on
// failing, as a disk that cannot read them; `processors` usable (0: as
// the system says). It keeps the threads that read at a place.
class FaultyPlatform : public ForwardingPlatform {
 public:
  FaultyPlatform() : ForwardingPlatform(MakeNativePlatform()) {}
  int UsableProcessors() const override {
    return processors ? processors : ForwardingPlatform::UsableProcessors();
  }
  size_t ReadingThreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reading_threads_.size();
  }
  std::unique_ptr<InputFile> OpenForReading(const char* path) override {
    std::unique_ptr<InputFile> file = ForwardingPlatform::OpenForReading(path);
    return file ? std::make_unique<FaultyFile>(std::move(file), this) : nullptr;
  }

  bool reads_at_once = true;
  uint64_t fail_from = UINT64_MAX;
  int processors = 0;

 private:
  void Reading() {
    std::lock_guard<std::mutex> lock(mutex_);
    reading_threads_.insert(std::this_thread::get_id());
  }

  class FaultyFile : public InputFile {
   public:
    FaultyFile(std::unique_ptr<InputFile> inner, FaultyPlatform* owner)
        : inner_(std::move(inner)), owner_(owner) {}
    size_t Read(void* buffer, size_t size) override {
      return inner_->Read(buffer, size);
    }
    int Seek(uint64_t offset) override { return inner_->Seek(offset); }
    uint64_t Size() const override { return inner_->Size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t size) override {
      owner_->Reading();
      if (offset >= owner_->fail_from)
        return 0;
      return inner_->ReadAt(offset, buffer,
                            static_cast<size_t>(std::min<uint64_t>(
                                size, owner_->fail_from - offset)));
    }
    bool ReadsAtOnce() const override { return owner_->reads_at_once; }

   private:
    std::unique_ptr<InputFile> inner_;
    FaultyPlatform* owner_;
  };

  std::mutex mutex_;
  std::set<std::thread::id> reading_threads_;
};

TEST(PictureBandsTest, RowsThatCannotBeReadFailWhicheverBandHoldsThem) {
  TempDir dir;
  const std::string path = dir.Path("noise.bmp");
  const Bytes file = NoisyBitmap(501, 303, 24, false);
  WriteFile(path, file);
  FaultyPlatform platform;
  // From the top row's last byte and its padding on; from half the rows;
  // all but the bottom row.
  for (uint64_t lost : {2, 1504 * 150, 1504 * 302}) {
    SCOPED_TRACE(testing::Message() << lost << " bytes lost");
    platform.fail_from = file.size() - lost;
    EXPECT_EQ(1,
              Stretch(platform, path, Placement::kStretch, 84, 48, 0).failed);
    for (int threads : {1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      EXPECT_EQ(
          1,
          Stretch(platform, path, Placement::kStretch, 84, 48, threads).failed);
    }
  }
}

// One thread for small pictures, one for every 4 MB of rows, no more than
// the processors the process may use (all the hardware's when that is not
// known) and kMaxStretchThreads.
TEST(PictureBandsTest, ThreadsFollowTheSizeAndTheProcessorsLeft) {
  const uint64_t kMb = 1024 * 1024;
  const int hardware =
      static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
  struct Case {
    uint64_t bytes;
    int processors;
    int threads;
  } const cases[] = {
      {0, 4, 1},
      {7 * kMb, 4, 1},
      {8 * kMb, 4, 2},
      {9 * kMb, 1, 1},
      {13 * kMb, 2, 2},
      {400 * kMb, 3, 3},
      {400 * kMb, 64, 8},
      {20 * kMb, 64, 5},
      {33 * kMb, 1, 1},
      {400 * kMb, 0, std::min(hardware, kMaxStretchThreads)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bytes << " bytes, " << c.processors << " processors");
    EXPECT_EQ(c.threads, StretchThreads(c.bytes, c.processors));
  }
}

// A large bitmap is read on as many threads as the platform leaves the
// process processors, up to one per 4 MB of rows.
TEST(PictureBandsTest, LargeBitmapsAreReadOnTheProcessorsLeft) {
  TempDir dir;
  const std::string path = dir.Path("large.bmp");
  WriteFile(path, NoisyBitmap(4001, 3201, 8, false));  // 12.8 MB: 3 bands
  for (int processors : {1, 2, 3, 16}) {
    SCOPED_TRACE(testing::Message() << processors << " processors");
    FaultyPlatform platform;
    platform.processors = processors;
    LogoCanvas canvas;
    ASSERT_EQ(1, canvas.LoadBitmapFile(platform, path.c_str(), 1,
                                       OutputChoice::Auto));
    EXPECT_EQ(static_cast<size_t>(std::min(processors, 3)),
              platform.ReadingThreads());
  }
}

// Asks to stop once progress has been heard `reports` times, and keeps
// what it heard.
class StoppingControl : public JobControl {
 public:
  explicit StoppingControl(int reports) : reports_(reports) {}
  void ReportProgress(uint64_t done, uint64_t total) override {
    ++heard;
    EXPECT_LE(done, total);
    EXPECT_EQ(303u, total);
  }
  int StopRequested() const override { return heard >= reports_; }
  int heard = 0;

 private:
  int reports_;
};

TEST(PictureBandsTest, AStopEndsEveryBandAndFailsThePicture) {
  TempDir dir;
  TestPlatform platform;
  const std::string path = dir.Path("noise.bmp");
  WriteFile(path, NoisyBitmap(2001, 303, 24, true));  // several blocks a band
  StoppingControl control(2);
  EXPECT_EQ(
      1,
      Stretch(platform, path, Placement::kStretch, 84, 48, 3, &control).failed);
  EXPECT_STREQ(kReasonStopped, control.reason());
}

// A picture large enough to be read in bands on a machine of more than one
// core gives the logo it gives read in order, dot for dot, diffused.
TEST(PictureBandsTest, LargeBitmapsGiveTheSameLogoReadInBands) {
  TempDir dir;
  const std::string path = dir.Path("large.bmp");
  WriteFile(path, NoisyBitmap(3001, 2999, 8, false));  // 9 MB
  RenderSettings settings;
  settings.mode = RenderMode::kFloyd;
  TestPlatform platform;
  FaultyPlatform in_order;
  in_order.reads_at_once = false;
  LogoCanvas banded, read_in_order;
  banded.set_render_settings(settings);
  read_in_order.set_render_settings(settings);
  ASSERT_EQ(
      1, banded.LoadBitmapFile(platform, path.c_str(), 1, OutputChoice::Auto));
  ASSERT_EQ(1, read_in_order.LoadBitmapFile(in_order, path.c_str(), 1,
                                            OutputChoice::Auto));
  int differ = 0, dark = 0;
  for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y) {
    for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x) {
      differ += banded.GetPixel(x, y) != read_in_order.GetPixel(x, y);
      dark += banded.GetPixel(x, y);
    }
  }
  EXPECT_EQ(0, differ);
  EXPECT_GT(dark, 0);
}

}  // namespace
}  // namespace brassfinch
