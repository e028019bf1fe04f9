// Conversion speed against the cost of the file work a conversion cannot
// avoid. Every job is timed beside its floor: opening and reading the bytes
// the job reads, and writing an output of the same size through the same
// file calls. `floor_ratio` is the job's time over its floor's, measured
// interleaved in the same run so that drift hits both alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DropDispatch.h"
#include "base/FileIo.h"
#include "base/MemoryPlatform.h"
#include "bench/Fixtures.h"
#include "logo/LogoCanvas.h"
#include "platform/posix/PosixPlatform.h"
#include "ringtone/Tone.h"

namespace brassfinch {
namespace {

using Clock = std::chrono::steady_clock;

// The real file layer, counting the bytes the jobs read.
class CountingPlatform : public PosixPlatform {
 public:
  std::unique_ptr<InputFile> OpenForReading(const char* path) override {
    std::unique_ptr<InputFile> file = PosixPlatform::OpenForReading(path);
    if (!file)
      return nullptr;
    return std::make_unique<Counted>(std::move(file), &bytes_read);
  }
  void Beep() override {}

  uint64_t bytes_read = 0;

 private:
  class Counted : public InputFile {
   public:
    Counted(std::unique_ptr<InputFile> inner, uint64_t* count)
        : inner_(std::move(inner)), count_(count) {}
    size_t Read(void* buffer, size_t size) override {
      size_t n = inner_->Read(buffer, size);
      *count_ += n;
      return n;
    }
    int Seek(uint64_t offset) override { return inner_->Seek(offset); }
    uint64_t Size() const override { return inner_->Size(); }

   private:
    std::unique_ptr<InputFile> inner_;
    uint64_t* count_;
  };
};

class BenchWindow : public ConverterWindow {
 public:
  explicit BenchWindow(Platform& platform) : platform_(platform) {}
  int IsDlgButtonChecked(int id) const override {
    return id == kIdAuto || (id == kIdStretchToFit && stretch);
  }
  Platform& platform() override { return platform_; }
  bool stretch = false;

 private:
  Platform& platform_;
};

// The sources, written once into a folder that lives as long as the run.
class Sources {
 public:
  static Sources& Get() {
    static Sources sources;
    return sources;
  }
  std::string Path(const std::string& name) const {
    return (root_ / name).string();
  }
  const std::vector<std::string>& small_names() const { return small_; }

 private:
  Sources() {
    root_ = std::filesystem::temp_directory_path() /
            ("brassfinch-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root_);
    Add("logo.vkt", MakeVkt());
    Add("logo.nol", MakePixelText(false));
    Add("logo.ngg", MakePixelText(true));
    Add("logo.nsl", MakeStartupLogo());
    Add("logo.otb", MakeOtb());
    Add("small1.bmp", MakeBitmap(72, 14, 1));
    Add("small24.bmp", MakeBitmap(72, 14, 24));
    Add("startup1.bmp", MakeBitmap(84, 48, 1));
    Add("startup24.bmp", MakeBitmap(84, 48, 24));
    AddText("tune.txt", MakeTuneText());
    AddText("long.txt", MakeLongTuneText());
    // A raw stream: what the job makes of the typical tune.
    {
      CountingPlatform platform;
      BenchWindow window(platform);
      DispatchDroppedFile(window, Path("tune.txt").c_str());
      std::error_code error;
      if (std::filesystem::file_size(Path("tune.dat"), error) > 0 &&
          std::filesystem::copy_file(Path("tune.dat"), Path("raw.rtx"), error))
        small_.push_back("raw.rtx");
    }
  }
  ~Sources() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  void Add(const std::string& name, const Bytes& bytes) {
    WriteBytes(Path(name), bytes);
    small_.push_back(name);
  }
  void AddText(const std::string& name, const std::string& text) {
    WriteBytes(Path(name), text);
    small_.push_back(name);
  }

  std::filesystem::path root_;
  std::vector<std::string> small_;
};

std::string OutputOf(const std::string& path) {
  std::string out = path.substr(0, path.rfind('.'));
  const std::string ext = path.substr(path.rfind('.'));
  return out + (ext == ".txt" || ext == ".rtx" ? ".dat" : ".vkt");
}

// The file work of one conversion without the conversion: read what the job
// read, write an output of the size it wrote.
struct Floor {
  std::string source;
  std::string output;
  size_t read_bytes = 0;
  Bytes buffer;
  size_t output_bytes = 0;

  void Run(Platform& platform) {
    std::unique_ptr<InputFile> file = platform.OpenForReading(source.c_str());
    benchmark::DoNotOptimize(file->Read(buffer.data(), read_bytes));
    file.reset();
    WriteFileSafely(platform, output.c_str(), buffer.data(), output_bytes);
  }
};

Floor MeasureFloor(CountingPlatform& platform,
                   ConverterWindow& window,
                   const std::string& source) {
  platform.bytes_read = 0;
  DispatchDroppedFile(window, source.c_str());
  Floor floor;
  floor.source = source;
  // A file of its own: replacing the file that the job has just written
  // costs more than replacing one's own.
  floor.output = OutputOf(source) + "-floor";
  floor.read_bytes = static_cast<size_t>(platform.bytes_read);
  std::error_code error;
  floor.output_bytes =
      static_cast<size_t>(std::filesystem::file_size(OutputOf(source), error));
  floor.buffer.resize(std::max(floor.read_bytes, floor.output_bytes) + 1);
  // Both now replace a file of their own, as in every later round.
  floor.Run(platform);
  return floor;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_Job(benchmark::State& state, const std::string& name) {
  CountingPlatform platform;
  BenchWindow window(platform);
  const std::string source = Sources::Get().Path(name);
  Floor floor = MeasureFloor(platform, window, source);
  double job_time = 0, floor_time = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    floor.Run(platform);
    Clock::time_point t1 = Clock::now();
    DispatchDroppedFile(window, source.c_str());
    Clock::time_point t2 = Clock::now();
    floor_time += Seconds(t1 - t0);
    job_time += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  state.counters["floor_ratio"] = job_time / floor_time;
  state.counters["bytes_read"] = static_cast<double>(floor.read_bytes);
}

void BM_Drop1000(benchmark::State& state) {
  CountingPlatform platform;
  BenchWindow window(platform);
  Sources& sources = Sources::Get();
  const std::string folder = sources.Path("drop");
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  std::vector<Floor> floors;
  const auto& names = sources.small_names();
  for (int i = 0; i < 1000; ++i) {
    const std::string& name = names[static_cast<size_t>(i) % names.size()];
    std::string path = folder + "/" + std::to_string(i) + "-" + name;
    std::filesystem::copy_file(
        sources.Path(name), path,
        std::filesystem::copy_options::overwrite_existing);
    paths.push_back(path);
  }
  for (const std::string& path : paths)
    floors.push_back(MeasureFloor(platform, window, path));
  double job_time = 0, floor_time = 0;
  for (auto _ : state) {
    double iteration = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
      Clock::time_point t0 = Clock::now();
      floors[i].Run(platform);
      Clock::time_point t1 = Clock::now();
      DispatchDroppedFile(window, paths[i].c_str());
      Clock::time_point t2 = Clock::now();
      floor_time += Seconds(t1 - t0);
      iteration += Seconds(t2 - t1);
    }
    job_time += iteration;
    state.SetIterationTime(iteration);
  }
  state.counters["floor_ratio"] = job_time / floor_time;
}

long ReadStatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::char_traits<char>::length(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0)
      return std::stol(line.substr(length + 1));
  }
  return -1;
}

// Forgets the peak resident size so far, so that the next peak is this
// conversion's own.
void ResetPeakResidentSize() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void BM_LargeBitmap(benchmark::State& state, const char* kind, bool stretch) {
  Sources& sources = Sources::Get();
  const std::string name = std::string("large-") + kind + ".bmp";
  const std::string path = sources.Path(name);
  if (!std::filesystem::exists(path)) {
    WriteBytes(path, std::string(kind) == "rle8" ? MakeRle8Bitmap(4000, 3000)
                                                 : MakeBitmap(4000, 3000, 24));
  }
  PosixPlatform platform;
  BenchWindow window(platform);
  window.stretch = stretch;
  const uint64_t file_size = std::filesystem::file_size(path);

  // Warm the page cache, then see what one conversion costs in memory.
  std::vector<unsigned char> chunk(1 << 20);
  auto read_once = [&] {
    std::unique_ptr<InputFile> file = platform.OpenForReading(path.c_str());
    while (file->Read(chunk.data(), chunk.size()) == chunk.size()) {
    }
  };
  read_once();
  ResetPeakResidentSize();
  const long before = ReadStatusKb("VmRSS:");
  DispatchDroppedFile(window, path.c_str());
  const long peak = ReadStatusKb("VmHWM:");

  double job_time = 0, floor_time = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    read_once();
    Clock::time_point t1 = Clock::now();
    DispatchDroppedFile(window, path.c_str());
    Clock::time_point t2 = Clock::now();
    floor_time += Seconds(t1 - t0);
    job_time += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  state.counters["floor_ratio"] = job_time / floor_time;
  state.counters["memory_growth_mb"] =
      static_cast<double>(peak - before) / 1024.0;
  state.counters["file_mb"] = static_cast<double>(file_size) / (1 << 20);
}

// The pure core on bytes in memory, per file.
void BM_Core(benchmark::State& state, const std::string& name, bool stretch) {
  MemoryPlatform platform;
  BenchWindow window(platform);
  window.stretch = stretch;
  std::ifstream in(Sources::Get().Path(name), std::ios::binary);
  platform.files["/" + name].assign(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
  const std::string path = "/" + name;
  for (auto _ : state)
    DispatchDroppedFile(window, path.c_str());
}

void BM_CoreDrawLcdBands(benchmark::State& state) {
  Bytes picture = MakeStartupLogo();
  LogoCanvas canvas;
  for (auto _ : state) {
    canvas.DrawLcdBands(84, 48, picture.data() + 12);
    benchmark::DoNotOptimize(canvas.Surface());
  }
}

void BM_CoreParseTone(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    Tone tone;
    tone.ParseToneText(text);
    benchmark::DoNotOptimize(tone.instruction_count());
  }
}

Tone ParsedTone(const std::string& text) {
  Tone tone;
  tone.ParseToneText(text);
  return tone;
}

void BM_CoreEncodeTone(benchmark::State& state, const std::string& text) {
  const Tone tone = ParsedTone(text);
  unsigned char stream[4096];
  for (auto _ : state)
    benchmark::DoNotOptimize(tone.EncodeTone(stream, sizeof(stream)));
}

void BM_CoreDecodeTone(benchmark::State& state, const std::string& text) {
  unsigned char stream[4096];
  const int32_t length = ParsedTone(text).EncodeTone(stream, sizeof(stream));
  for (auto _ : state) {
    Tone tone;
    tone.DecodeRawTone(stream, static_cast<size_t>(length));
    benchmark::DoNotOptimize(tone.instruction_count());
  }
}

void RegisterAll() {
  for (const std::string& name : Sources::Get().small_names()) {
    benchmark::RegisterBenchmark(("job/" + name).c_str(), BM_Job, name)
        ->UseManualTime();
  }
  benchmark::RegisterBenchmark("job/drop-1000", BM_Drop1000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (auto [kind, stretch, label] :
       {std::tuple{"rgb24", false, "large/rgb24-copy"},
        std::tuple{"rgb24", true, "large/rgb24-stretch"},
        std::tuple{"rle8", false, "large/rle8-copy"},
        std::tuple{"rle8", true, "large/rle8-stretch"}}) {
    benchmark::RegisterBenchmark(label, BM_LargeBitmap, kind, stretch)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  for (const std::string& name : Sources::Get().small_names())
    benchmark::RegisterBenchmark(("core/" + name).c_str(), BM_Core, name,
                                 false);
  benchmark::RegisterBenchmark("core/startup24.bmp-stretch", BM_Core,
                               std::string("startup24.bmp"), true);
  benchmark::RegisterBenchmark("core/DrawLcdBands", BM_CoreDrawLcdBands);
  for (auto [label, text] : {std::pair{"typical", MakeTuneText()},
                             std::pair{"1024-byte", MakeLongTuneText()}}) {
    const std::string name = label;
    benchmark::RegisterBenchmark(("core/ParseToneText/" + name).c_str(),
                                 BM_CoreParseTone, text);
    benchmark::RegisterBenchmark(("core/EncodeTone/" + name).c_str(),
                                 BM_CoreEncodeTone, text);
    benchmark::RegisterBenchmark(("core/DecodeRawTone/" + name).c_str(),
                                 BM_CoreDecodeTone, text);
  }
}

}  // namespace
}  // namespace brassfinch

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  brassfinch::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
