// JPEG photos stretched into a logo beside libjpeg-turbo decoding the same
// file alone (whole, and at the eighth the conversion reads it at), and the
// rendering step's cost: each mode on the logo's levels alone, and each
// mode on a whole stretched photo beside the default threshold.

// libjpeg's header needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ConvertJob.h"
#include "bench/BenchSupport.h"
#include "logo/PictureRendering.h"
#include "platform/posix/PosixPlatform.h"

namespace brassfinch {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A 4000 x 3000 photo-like picture: smooth shading under sharp bands, at
// quality 90 with 2 x 2 chroma, as a camera writes.
void WriteJpeg(const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out)
    return;
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(kWidth * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < kWidth; ++x) {
      const int shade = (x * 255 / kWidth + y * 255 / kHeight) / 2;
      const int band = ((x / 250 + y / 200) % 2) * 60;
      row[3 * x] = static_cast<unsigned char>(std::min(255, shade + band));
      row[3 * x + 1] = static_cast<unsigned char>((shade * 3 + x / 16) % 256);
      row[3 * x + 2] = static_cast<unsigned char>(255 - shade);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

class Photo {
 public:
  static Photo& Get() {
    static Photo photo;
    return photo;
  }
  const std::string& path() const { return path_; }
  ~Photo() {
    std::error_code error;
    std::filesystem::remove(path_, error);
  }

 private:
  Photo()
      : path_((std::filesystem::temp_directory_path() /
               ("brassfinch-photo-" + std::to_string(getpid()) + ".jpg"))
                  .string()) {
    WriteJpeg(path_);
  }
  std::string path_;
};

// libjpeg-turbo alone: every row of the file, at 1 / `denominator` of its
// size, into blue, green and red as the conversion asks for them.
void DecodeJpegRows(const std::string& path, unsigned denominator) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in)
    return;
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, in);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  info.scale_num = 1;
  info.scale_denom = denominator;
  jpeg_start_decompress(&info);
  std::vector<unsigned char> rows(static_cast<size_t>(info.output_width) * 3 *
                                  16);
  JSAMPROW pointers[16];
  for (int i = 0; i < 16; ++i)
    pointers[i] = rows.data() + static_cast<size_t>(info.output_width) * 3 * i;
  while (info.output_scanline < info.output_height)
    jpeg_read_scanlines(&info, pointers, 16);
  benchmark::DoNotOptimize(rows.data());
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(in);
}

JobRequest PhotoRequest(RenderMode mode) {
  JobRequest request;
  request.path = Photo::Get().path();
  request.stretch = 1;
  request.choice = OutputChoice::StartupGraphic;
  request.render.mode = mode;
  request.output_folder = std::filesystem::temp_directory_path().string();
  return request;
}

// The photo stretched into 84 x 48, beside libjpeg-turbo decoding it whole
// (`denominator` 1) or at an eighth (8), with its memory growth.
void BM_JpegStretched(benchmark::State& state, unsigned denominator) {
  PosixPlatform platform;
  const JobRequest request = PhotoRequest(RenderMode::kThreshold);
  auto floor = [&] { DecodeJpegRows(request.path, denominator); };
  floor();
  const int measurable = ResetPeakResidentSize();
  const long before = ReadStatusKb("VmRSS:");
  ConvertFile(platform, request, nullptr);
  const long peak = ReadStatusKb("VmHWM:");
  const std::string output = ConvertFile(platform, request, nullptr).output;
  TimeBesideFloor(
      state, floor, [&] { ConvertFile(platform, request, nullptr); },
      [&] { std::remove(output.c_str()); });
  if (measurable && before >= 0 && peak >= 0)
    state.counters["memory_growth_mb"] =
        static_cast<double>(peak - before) / 1024.0;
}

// A rendering mode on the whole stretched photo, beside the default
// threshold: floor_ratio is what the mode adds to the conversion.
void BM_JpegRendered(benchmark::State& state, RenderMode mode) {
  PosixPlatform platform;
  const JobRequest threshold = PhotoRequest(RenderMode::kThreshold);
  const JobRequest rendered = PhotoRequest(mode);
  TimeBesideFloor(
      state, [&] { ConvertFile(platform, threshold, nullptr); },
      [&] { ConvertFile(platform, rendered, nullptr); });
}

// The rendering step alone on a logo's averaged levels (84 x 48 or the
// largest, 160 x 80): what it adds to any job.
void BM_RenderLevels(benchmark::State& state, RenderMode mode) {
  const int32_t width = static_cast<int32_t>(state.range(0));
  const int32_t height = static_cast<int32_t>(state.range(1));
  std::vector<uint64_t> sums(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < sums.size(); ++i)
    sums[i] = (i * 7919 % 1021) * 12345;
  AveragedLevels levels;
  levels.sums = sums.data();
  levels.stride = width;
  levels.width = width;
  levels.height = height;
  levels.divisor = 12345;
  RenderSettings settings;
  settings.mode = mode;
  std::vector<unsigned char> on(sums.size());
  for (auto _ : state) {
    RenderLevels(levels, settings, on.data());
    benchmark::DoNotOptimize(on.data());
  }
}

int RegisterJpegBenchmarks() {
  benchmark::RegisterBenchmark("jpeg/4000x3000-stretch-vs-decode",
                               BM_JpegStretched, 1u)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("jpeg/4000x3000-stretch-vs-decode-eighth",
                               BM_JpegStretched, 8u)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  const struct {
    const char* name;
    RenderMode mode;
  } kModes[] = {{"threshold", RenderMode::kThreshold},
                {"floyd", RenderMode::kFloyd},
                {"atkinson", RenderMode::kAtkinson},
                {"ordered", RenderMode::kOrdered}};
  for (const auto& m : kModes) {
    benchmark::RegisterBenchmark(
        (std::string("jpeg/4000x3000-") + m.name + "-vs-threshold").c_str(),
        BM_JpegRendered, m.mode)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark((std::string("core/render-") + m.name).c_str(),
                                 BM_RenderLevels, m.mode)
        ->Args({84, 48})
        ->Args({160, 80})
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}

const int kRegistered = RegisterJpegBenchmarks();

}  // namespace
}  // namespace brassfinch
