// Conversion speed against the cost of the file work a conversion cannot
// avoid. Every job is timed beside its floor: opening and reading the bytes
// the job reads, and writing an output of the same size through the same
// file calls. `floor_ratio` is the job's time over its floor's, measured
// interleaved in the same run so that drift hits both alike.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ConvertJob.h"
#include "base/FileIo.h"
#include "bench/BenchSupport.h"
#include "logo/LogoCanvas.h"
#include "platform/posix/PosixPlatform.h"
#include "ringtone/Tone.h"
#include "testing/Fixtures.h"
#include "testing/MemoryPlatform.h"
#include "testing/TestFiles.h"
#include "testing/TestPlatform.h"

namespace brassfinch {
namespace {

std::string OutputOf(const std::string& path) {
  std::string out = path.substr(0, path.rfind('.'));
  const std::string ext = path.substr(path.rfind('.'));
  return out + (ext == ".txt" || ext == ".rtx" ? ".dat" : ".vkt");
}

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
  // A small source, in a folder of its own: sources of one name and other
  // kinds have outputs of one name.
  std::string Small(const std::string& name) const {
    return (root_ / ("of-" + name) / name).string();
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
      DispatchDroppedFile(window, Small("tune.txt").c_str());
      const std::string raw = Small("raw.rtx");
      std::error_code error;
      const std::string tune = OutputOf(Small("tune.txt"));
      if (std::filesystem::file_size(tune, error) > 0 &&
          std::filesystem::create_directories(
              std::filesystem::path(raw).parent_path(), error) &&
          std::filesystem::copy_file(tune, raw, error))
        small_.push_back("raw.rtx");
    }
  }
  ~Sources() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  void Add(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(root_ / ("of-" + name));
    WriteFile(Small(name), bytes);
    small_.push_back(name);
  }
  void AddText(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(root_ / ("of-" + name));
    WriteFile(Small(name), text);
    small_.push_back(name);
  }

  std::filesystem::path root_;
  std::vector<std::string> small_;
};

// The file work of one conversion without the conversion: open the source
// if the job opened it and read what the job read, then write an output of
// the size the job wrote, through the same file layer.
struct Floor {
  std::string source;
  // The floor's own output, and the job's.
  std::string output;
  std::string job_output;
  bool opens = false;
  size_t read_bytes = 0;
  bool writes = false;
  size_t output_bytes = 0;
  // A job that finds its output already holding the conversion (a logo
  // file dropped is its own output) reads that output instead of writing.
  bool reads_output = false;
  Bytes buffer;

  void Run(Platform& platform) {
    if (opens)
      Read(platform, source, read_bytes);
    if (reads_output)
      Read(platform, job_output, buffer.size());
    if (writes)
      WriteFileSafely(platform, output.c_str(), buffer.data(), output_bytes);
  }
  void Read(Platform& platform, const std::string& path, size_t size) {
    std::unique_ptr<InputFile> file = platform.OpenForReading(path.c_str());
    if (file)
      benchmark::DoNotOptimize(file->Read(buffer.data(), size));
  }
  // Before each turn: neither output is there yet.
  void RemoveOutputs() const {
    if (!writes)
      return;
    std::remove(output.c_str());
    std::remove(job_output.c_str());
  }
};

Floor MeasureFloor(CountingPlatform& platform,
                   ConverterWindow& window,
                   const std::string& source) {
  const std::string output = OutputOf(source);
  // An output left by an earlier run would be up to date: nothing written.
  if (output != source)
    std::remove(output.c_str());
  platform.opens = 0;
  platform.bytes_read = 0;
  platform.moves = 0;
  DispatchDroppedFile(window, source.c_str());
  Floor floor;
  floor.source = source;
  // A file of its own: replacing the file that the job has just written
  // costs more than replacing one's own.
  floor.output = output + "-floor";
  floor.job_output = output;
  floor.opens = platform.opens > 0;
  floor.read_bytes = static_cast<size_t>(platform.bytes_read);
  std::error_code error;
  const uintmax_t written = std::filesystem::file_size(output, error);
  floor.writes = platform.moves > 0 && !error;
  floor.reads_output = !floor.writes && !error;
  floor.output_bytes = floor.writes ? static_cast<size_t>(written) : 0;
  floor.buffer.resize(std::max(floor.read_bytes, floor.output_bytes) + 1);
  floor.Run(platform);
  return floor;
}

void BM_Job(benchmark::State& state, const std::string& name) {
  CountingPlatform platform;
  BenchWindow window(platform);
  const std::string source = Sources::Get().Small(name);
  Floor floor = MeasureFloor(platform, window, source);
  TimeBesideFloor(
      state, [&] { floor.Run(platform); },
      [&] { DispatchDroppedFile(window, source.c_str()); },
      [&] { floor.RemoveOutputs(); });
  state.counters["bytes_read"] = static_cast<double>(floor.read_bytes);
}

// A job that writes another output type than a drop would, beside the
// floor of the same file work: the source read, an output of that size
// written.
void BM_WriteType(benchmark::State& state,
                  const std::string& name,
                  OutputType type) {
  CountingPlatform platform;
  JobRequest request;
  request.path = Sources::Get().Small(name);
  request.output_type = type;
  // Once to learn the output's name, then again with it taken away: an
  // output left by an earlier run would be up to date, nothing written.
  const std::string first = ConvertFile(platform, request, nullptr).output;
  if (first != request.path)
    std::remove(first.c_str());
  platform.opens = 0;
  platform.bytes_read = 0;
  platform.moves = 0;
  const JobResult result = ConvertFile(platform, request, nullptr);
  Floor floor;
  floor.source = request.path;
  floor.output = result.output + "-floor";
  floor.job_output = result.output;
  floor.opens = platform.opens > 0;
  floor.read_bytes = static_cast<size_t>(platform.bytes_read);
  std::error_code error;
  const uintmax_t written = std::filesystem::file_size(result.output, error);
  floor.writes = result.outcome == JobOutcome::kWritten && !error;
  floor.output_bytes = floor.writes ? static_cast<size_t>(written) : 0;
  floor.buffer.resize(std::max(floor.read_bytes, floor.output_bytes) + 1);
  floor.Run(platform);
  if (!floor.writes) {
    state.SkipWithError("the job wrote nothing");
    return;
  }
  TimeBesideFloor(
      state, [&] { floor.Run(platform); },
      [&] { ConvertFile(platform, request, nullptr); },
      [&] { floor.RemoveOutputs(); });
  state.counters["bytes_written"] = static_cast<double>(floor.output_bytes);
}

// A MIDI file of about 1 MB: a melody of quarter notes on channel 1 in one
// track, chords on channel 2 in another, with running status.
Bytes MakeLargeMidi() {
  auto track = [](int channel, int notes, int keys_per_chord) {
    Bytes events;
    for (int i = 0; i < notes; ++i) {
      const unsigned char key = static_cast<unsigned char>(48 + i * 7 % 36);
      for (int k = 0; k < keys_per_chord; ++k) {
        events.insert(events.end(),
                      {0x00, static_cast<unsigned char>(0x90 | channel),
                       static_cast<unsigned char>(key + 4 * k), 90});
      }
      for (int k = 0; k < keys_per_chord; ++k) {
        // A quarter note later (96 ticks), off by a note-on of velocity 0.
        events.insert(events.end(),
                      {static_cast<unsigned char>(k == 0 ? 0x60 : 0x00),
                       static_cast<unsigned char>(0x90 | channel),
                       static_cast<unsigned char>(key + 4 * k), 0});
      }
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes chunk = {'M', 'T', 'r', 'k'};
    const size_t size = events.size();
    for (int shift = 24; shift >= 0; shift -= 8)
      chunk.push_back(static_cast<unsigned char>(size >> shift));
    chunk.insert(chunk.end(), events.begin(), events.end());
    return chunk;
  };
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96};
  const Bytes melody = track(0, 100000, 1);
  const Bytes chords = track(1, 10000, 3);
  file.insert(file.end(), melody.begin(), melody.end());
  file.insert(file.end(), chords.begin(), chords.end());
  return file;
}

// A MIDI file of about 1 MB converted to a ringtone stream, as a drop
// converts it.
void BM_LargeMidi(benchmark::State& state) {
  const std::string path = Sources::Get().Path("large.mid");
  const Bytes file = MakeLargeMidi();
  WriteFile(path, file);
  CountingPlatform platform;
  JobRequest request;
  request.path = path;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const JobResult result = ConvertFile(platform, request, nullptr);
    state.SetIterationTime(Seconds(Clock::now() - start));
    benchmark::DoNotOptimize(result.outcome);
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

// 1,000 files of every kind in a folder of their own, with their floors.
struct ThousandFiles {
  std::vector<std::string> paths;
  std::vector<Floor> floors;

  static ThousandFiles& Get(CountingPlatform& platform,
                            ConverterWindow& window) {
    static ThousandFiles files(platform, window);
    return files;
  }
  void RunFloors(Platform& platform) {
    for (Floor& floor : floors)
      floor.Run(platform);
  }
  void RemoveOutputs() const {
    for (const Floor& floor : floors)
      floor.RemoveOutputs();
  }

 private:
  ThousandFiles(CountingPlatform& platform, ConverterWindow& window) {
    Sources& sources = Sources::Get();
    const std::string folder = sources.Path("drop");
    std::filesystem::create_directories(folder);
    const auto& names = sources.small_names();
    for (int i = 0; i < 1000; ++i) {
      const std::string& name = names[static_cast<size_t>(i) % names.size()];
      std::string path = folder + "/" + std::to_string(i) + "-" + name;
      std::filesystem::copy_file(
          sources.Small(name), path,
          std::filesystem::copy_options::overwrite_existing);
      paths.push_back(path);
    }
    for (const std::string& path : paths)
      floors.push_back(MeasureFloor(platform, window, path));
  }
};

// The drop as the window makes it, every file in turn, beside the floors of
// all its files in the same order.
void BM_Drop1000(benchmark::State& state) {
  CountingPlatform platform;
  BenchWindow window(platform);
  ThousandFiles& files = ThousandFiles::Get(platform, window);
  TimeBesideFloor(
      state, [&] { files.RunFloors(platform); },
      [&] {
        for (const std::string& path : files.paths)
          DispatchDroppedFile(window, path.c_str());
      },
      [&] { files.RemoveOutputs(); });
}

// The same 1,000 files given to one run of the command-line program, its
// start and end included, beside the same floors. Its lines go nowhere.
void BM_Command1000(benchmark::State& state) {
  CountingPlatform platform;
  BenchWindow window(platform);
  ThousandFiles& files = ThousandFiles::Get(platform, window);
  std::vector<char*> argv;
  std::string program = BRASSFINCH_CONVERT_PROGRAM;
  std::string quiet = "-q";
  argv.push_back(program.data());
  argv.push_back(quiet.data());
  for (std::string& path : files.paths)
    argv.push_back(path.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  int failed = 0;
  TimeBesideFloor(
      state, [&] { files.RunFloors(platform); },
      [&] {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                        environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
          failed = 1;
      },
      [&] { files.RemoveOutputs(); });
  posix_spawn_file_actions_destroy(&actions);
  if (failed)
    state.SkipWithError("brassfinch-convert did not convert every file");
}

void BM_LargeBitmap(benchmark::State& state, const char* kind, bool stretch) {
  Sources& sources = Sources::Get();
  const std::string name = std::string("large-") + kind + ".bmp";
  const std::string path = sources.Path(name);
  if (!std::filesystem::exists(path)) {
    WriteFile(path, std::string(kind) == "rle8" ? MakeRle8Bitmap(4000, 3000)
                                                : MakeBitmap(4000, 3000, 24));
    // On disk before anything is timed: pages still being written back
    // read more slowly than the clean pages of a file a user drops.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  PosixPlatform platform;
  BenchWindow window(platform);
  window.stretch = stretch;
  const uint64_t file_size = std::filesystem::file_size(path);

  // What one conversion costs in memory, on a warm cache.
  const std::string output = OutputOf(path);
  std::remove(output.c_str());
  const int measurable = ResetPeakResidentSize();
  const long before = ReadStatusKb("VmRSS:");
  DispatchDroppedFile(window, path.c_str());
  const long peak = ReadStatusKb("VmHWM:");

  // The floor: the whole file read once, from the page cache, then an
  // output of the logo's size written as the job writes its logo.
  std::error_code error;
  const size_t output_bytes =
      static_cast<size_t>(std::filesystem::file_size(output, error));
  const std::string floor_output = output + "-floor";
  std::vector<unsigned char> chunk(1 << 20);
  auto floor = [&] {
    std::unique_ptr<InputFile> file = platform.OpenForReading(path.c_str());
    while (file->Read(chunk.data(), chunk.size()) == chunk.size()) {
    }
    if (!error)
      WriteFileSafely(platform, floor_output.c_str(), chunk.data(),
                      output_bytes);
  };
  TimeBesideFloor(
      state, floor, [&] { DispatchDroppedFile(window, path.c_str()); },
      [&] {
        std::remove(output.c_str());
        std::remove(floor_output.c_str());
      });
  if (measurable && before >= 0 && peak >= 0) {
    state.counters["memory_growth_mb"] =
        static_cast<double>(peak - before) / 1024.0;
  }
  state.counters["file_mb"] = static_cast<double>(file_size) / (1 << 20);
}

// One source file and the last output, in memory. Unlike a general file
// map it takes no allocation of its own beyond the two file objects the
// interface hands out, so the time left is the core's.
class CorePlatform : public Platform {
 public:
  CorePlatform(std::string path, Bytes bytes)
      : path_(std::move(path)), source_(std::move(bytes)) {
    output.reserve(1 << 16);
  }
  PathStyle Paths() const override { return PathStyle{}; }
  std::unique_ptr<InputFile> OpenForReading(const char* path) override {
    if (path_ != path)
      return nullptr;
    return std::make_unique<MemoryInputFile>(source_);
  }
  int Exists(const char* path) override { return path_ == path; }
  int IsProtected(const char*) override { return 0; }
  std::unique_ptr<OutputFile> CreateTemporaryBeside(
      const char*,
      std::string* temp_path) override {
    temp_path->assign("t");
    output.clear();
    return std::make_unique<MemoryOutputFile>(&output);
  }
  int MoveOver(const char*, const char*) override { return 1; }
  int Remove(const char*) override { return 1; }
  void Beep() override {}

  Bytes output;

 private:
  std::string path_;
  Bytes source_;
};

// The whole job on bytes in memory, per file.
void BM_Core(benchmark::State& state,
             const std::string& name,
             bool stretch,
             bool group) {
  // A short path, so that the output name fits a string without the heap.
  const std::string path = "/a" + name.substr(name.rfind('.'));
  CorePlatform platform(path, ReadFile(Sources::Get().Small(name)));
  BenchWindow window(platform);
  window.stretch = stretch;
  window.group = group;
  for (auto _ : state)
    DispatchDroppedFile(window, path.c_str());
  if (platform.output.empty())
    state.SkipWithError("the job wrote nothing");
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
  unsigned char stream[Tone::kMaxStreamBytes];
  for (auto _ : state)
    benchmark::DoNotOptimize(tone.EncodeTone(stream, sizeof(stream)));
}

void BM_CoreDecodeTone(benchmark::State& state, const std::string& text) {
  unsigned char stream[Tone::kMaxStreamBytes];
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
  for (const OutputTypeRow& row : OutputTypeTable()) {
    // Each type from a source of its kind that it can hold and that is
    // not its own output: a network logo (a group graphic for ".nol"), a
    // native startup graphic for ".nsl", the typical tune as a raw stream.
    std::string source = "logo.nol";
    if (!row.logo)
      source = "raw.rtx";
    else if (row.type == OutputType::kNsl)
      source = "logo.vkt";
    else if (row.type == OutputType::kNol)
      source = "logo.ngg";
    benchmark::RegisterBenchmark(("write/" + std::string(row.name)).c_str(),
                                 BM_WriteType, source, row.type)
        ->UseManualTime();
  }
  benchmark::RegisterBenchmark("midi/1MB", BM_LargeMidi)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("job/drop-1000", BM_Drop1000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  // One run each turn, so rounds enough for a median.
  benchmark::RegisterBenchmark("job/command-1000", BM_Command1000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(7);
  for (auto [kind, stretch, label] :
       {std::tuple{"rgb24", false, "large/rgb24-copy"},
        std::tuple{"rgb24", true, "large/rgb24-stretch"},
        std::tuple{"rle8", false, "large/rle8-copy"},
        std::tuple{"rle8", true, "large/rle8-stretch"}}) {
    benchmark::RegisterBenchmark(label, BM_LargeBitmap, kind, stretch)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
  }
  for (const std::string& name : Sources::Get().small_names())
    benchmark::RegisterBenchmark(("core/" + name).c_str(), BM_Core, name, false,
                                 false);
  // Scaling: 84 x 48 stretched onto itself, and shrunk to a 72 x 14 group
  // graphic.
  benchmark::RegisterBenchmark("core/startup24.bmp-stretch", BM_Core,
                               std::string("startup24.bmp"), true, false);
  benchmark::RegisterBenchmark("core/startup24.bmp-stretch-72x14", BM_Core,
                               std::string("startup24.bmp"), true, true);
  benchmark::RegisterBenchmark("core/DrawLcdBands", BM_CoreDrawLcdBands);
  for (auto [label, text] : {std::pair{"typical", MakeTuneText()},
                             std::pair{"1024-byte", MakeLongTuneText()},
                             std::pair{"mixed", MakeMixedTuneText()}}) {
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
