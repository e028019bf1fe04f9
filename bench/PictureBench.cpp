// Large pictures of every kind, copied and stretched, beside the floor a
// conversion cannot beat: for bitmaps, reading the file once from the page
// cache; for PNG and GIF, their decoder alone turning the file into rows;
// then, for all, writing an output of the logo's size as the job does.
// The files are written once per run into a folder of their own.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <sched.h>
#include <spng.h>
#include <unistd.h>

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
#include "platform/posix/PosixPlatform.h"

namespace brassfinch {
namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes* out, uint32_t v) {
  out->push_back(static_cast<unsigned char>(v));
  out->push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 40-byte-header bitmap's headers and palette.
Bytes BmpHead(int width, int height, int bits, uint64_t data_size) {
  const uint32_t colours = bits <= 8 ? 1u << bits : 0;
  const uint32_t offset = 14 + 40 + 4 * colours;
  Bytes out = {'B', 'M'};
  Put32(&out, static_cast<uint32_t>(offset + data_size));
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, 40);
  Put32(&out, static_cast<uint32_t>(width));
  Put32(&out, static_cast<uint32_t>(height));
  Put16(&out, 1);
  Put16(&out, static_cast<uint32_t>(bits));
  for (int i = 0; i < 6; ++i)
    Put32(&out, 0);
  // Greys from white to black, then a few colours.
  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t grey = 255 - i * 255 / (colours - 1);
    Put32(&out, (grey * 0x010101u) ^ (i % 3 ? 0x400000u : 0));
  }
  return out;
}

uint64_t RowBytes(int width, int bits) {
  return (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
}

// Stripes and a diagonal, so that averages fall on both sides of the rule.
unsigned char PatternByte(uint64_t x, uint64_t y) {
  return static_cast<unsigned char>(((x / 97 + y / 89) % 3 ? 0x0F : 0xE1) ^
                                    ((x + y) % 7 < 3 ? 0x33 : 0));
}

void Flush(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

void WriteBitmap(const std::string& path, int width, int height, int bits) {
  const uint64_t row = RowBytes(width, bits);
  const Bytes head = BmpHead(width, height, bits, row * height);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head.data()),
            static_cast<std::streamsize>(head.size()));
  std::vector<char> block(row * 64);
  for (int y = 0; y < height; y += 64) {
    const int rows = std::min(64, height - y);
    for (int r = 0; r < rows; ++r)
      for (uint64_t x = 0; x < row; ++x)
        block[r * row + x] = static_cast<char>(PatternByte(x, y + r));
    out.write(block.data(), static_cast<std::streamsize>(row * rows));
  }
}

// The widest and tallest one-bit picture, as a sparse file: all background
// but for a band of pattern every 4,096 rows.
void WriteSparseOneBit(const std::string& path) {
  const int side = 65535;
  const uint64_t row = RowBytes(side, 1);
  const Bytes head = BmpHead(side, side, 1, row * side);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
  }
  std::filesystem::resize_file(path, head.size() + row * side);
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  std::vector<char> band(row * 16);
  for (uint64_t i = 0; i < band.size(); ++i)
    band[i] = static_cast<char>(PatternByte(i % row, i / row));
  for (uint64_t y = 0; y + 16 <= side; y += 4096) {
    out.seekp(static_cast<std::streamoff>(head.size() + y * row));
    out.write(band.data(), static_cast<std::streamsize>(band.size()));
  }
}

// A PNG of the given colour type and depth (RGB, RGBA, 16-bit grey or a
// palette of 256), optionally interlaced.
void WritePng(const std::string& path,
              int width,
              int height,
              uint8_t colour_type,
              uint8_t depth,
              bool interlaced) {
  const int channels = colour_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                       : colour_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                                                                        : 1;
  const size_t row = static_cast<size_t>(width) * channels * depth / 8;
  std::vector<unsigned char> image(row * height);
  for (int y = 0; y < height; ++y)
    for (size_t i = 0; i < row; ++i)
      image[static_cast<size_t>(y) * row + i] = PatternByte(
          i / static_cast<size_t>(channels * depth / 8) + (i % 4 == 3 ? 40 : 0),
          static_cast<uint64_t>(y));
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr = {};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = depth;
  ihdr.color_type = colour_type;
  ihdr.interlace_method = interlaced ? 1 : 0;
  spng_set_ihdr(ctx, &ihdr);
  if (colour_type == SPNG_COLOR_TYPE_INDEXED) {
    spng_plte plte = {};
    plte.n_entries = 256;
    for (uint32_t i = 0; i < 256; ++i)
      plte.entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                         static_cast<uint8_t>(i * 7), 255};
    spng_set_plte(ctx, &plte);
  }
  spng_encode_image(ctx, image.data(), image.size(), SPNG_FMT_PNG,
                    SPNG_ENCODE_FINALIZE);
  size_t size = 0;
  int error = 0;
  void* png = spng_get_png_buffer(ctx, &size, &error);
  std::ofstream out(path, std::ios::binary);
  if (png)
    out.write(static_cast<const char*>(png),
              static_cast<std::streamsize>(size));
  free(png);
  spng_ctx_free(ctx);
}

void WriteGif(const std::string& path, int width, int height) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif)
    return;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<GifByteType>(i),
                  static_cast<GifByteType>(255 - i),
                  static_cast<GifByteType>(i * 7)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      line[x] = PatternByte(static_cast<uint64_t>(x), static_cast<uint64_t>(y));
    EGifPutLine(gif, line.data(), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}

// The picture files, made on first use and removed at the end of the run.
class Pictures {
 public:
  static Pictures& Get() {
    static Pictures pictures;
    return pictures;
  }
  std::string Path(const std::string& name) {
    const std::string path = (folder_ / name).string();
    if (std::filesystem::exists(path))
      return path;
    if (name == "bmp1-65535.bmp")
      WriteSparseOneBit(path);
    else if (name == "picture.png")
      WritePng(path, 4000, 3000, SPNG_COLOR_TYPE_TRUECOLOR, 8, false);
    else if (name == "rgba.png")
      WritePng(path, 4000, 3000, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8, false);
    else if (name == "grey16.png")
      WritePng(path, 4000, 3000, SPNG_COLOR_TYPE_GRAYSCALE, 16, false);
    else if (name == "palette.png")
      WritePng(path, 4000, 3000, SPNG_COLOR_TYPE_INDEXED, 8, false);
    else if (name == "adam7.png")
      WritePng(path, 4000, 3000, SPNG_COLOR_TYPE_TRUECOLOR, 8, true);
    else if (name == "picture.gif")
      WriteGif(path, 4000, 3000);
    else {
      const int bits = std::stoi(name.substr(3));
      const int side = bits <= 8 ? 20000 : 8000;
      WriteBitmap(path, side, side, bits);
    }
    // On disk before anything is timed: pages still being written back
    // read more slowly than the clean pages of a file a user drops.
    Flush(path);
    return path;
  }
  ~Pictures() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

 private:
  Pictures()
      : folder_(std::filesystem::temp_directory_path() /
                ("brassfinch-pictures-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  std::filesystem::path folder_;
};

// The decoders alone, each reading the file in its own way: libspng
// turning every row into the file's own format (its samples as stored, no
// transparency applied), giflib every line of the frame into indices.
void DecodePngRows(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return;
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_file(ctx, file);
  size_t size = 0;
  spng_ihdr ihdr;
  spng_get_ihdr(ctx, &ihdr);
  spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size);
  spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE);
  std::vector<unsigned char> row(size / ihdr.height);
  while (spng_decode_row(ctx, row.data(), row.size()) == 0) {
  }
  benchmark::DoNotOptimize(row.data());
  spng_ctx_free(ctx);
  std::fclose(file);
}

void DecodeGifRows(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif)
    return;
  GifRecordType type;
  while (DGifGetRecordType(gif, &type) == GIF_OK &&
         type != IMAGE_DESC_RECORD_TYPE) {
  }
  DGifGetImageDesc(gif);
  std::vector<GifPixelType> line(static_cast<size_t>(gif->Image.Width));
  for (int y = 0; y < gif->Image.Height; ++y)
    DGifGetLine(gif, line.data(), gif->Image.Width);
  benchmark::DoNotOptimize(line.data());
  DGifCloseFile(gif, &error);
}

// Keeps the calling thread, and the threads it starts, on the processor it
// runs on while it lives, as `taskset` would: the job then sees one
// processor and reads in order on one thread.
class OneProcessor {
 public:
  OneProcessor() {
    CPU_ZERO(&before_);
    pinned_ = sched_getaffinity(0, sizeof(before_), &before_) == 0;
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu >= 0 ? cpu : 0, &one);
    pinned_ = pinned_ && sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  ~OneProcessor() {
    if (pinned_)
      sched_setaffinity(0, sizeof(before_), &before_);
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t before_;
  bool pinned_ = false;
};

void BM_LargePicture(benchmark::State& state,
                     const std::string& name,
                     bool stretch,
                     bool one_processor) {
  const std::string path = Pictures::Get().Path(name);
  std::unique_ptr<OneProcessor> pinned;
  if (one_processor) {
    pinned = std::make_unique<OneProcessor>();
    if (!pinned->pinned()) {
      state.SkipWithError("the thread could not be kept on one processor");
      return;
    }
  }
  PosixPlatform platform;
  BenchWindow window(platform);
  window.stretch = stretch;
  std::vector<unsigned char> chunk(1 << 20);
  // The job writes its logo beside the picture; the floor writes as many
  // bytes, the same way, into a file of its own.
  DispatchDroppedFile(window, path.c_str());
  const std::string output = path.substr(0, path.rfind('.')) + ".vkt";
  std::error_code error;
  const size_t output_bytes =
      static_cast<size_t>(std::filesystem::file_size(output, error));
  const std::string floor_output = output + "-floor";
  auto floor = [&] {
    if (name.ends_with(".png")) {
      DecodePngRows(path);
    } else if (name.ends_with(".gif")) {
      DecodeGifRows(path);
    } else {
      std::unique_ptr<InputFile> file = platform.OpenForReading(path.c_str());
      while (file->Read(chunk.data(), chunk.size()) == chunk.size()) {
      }
    }
    if (!error)
      WriteFileSafely(platform, floor_output.c_str(), chunk.data(),
                      output_bytes);
  };
  floor();
  const int measurable = ResetPeakResidentSize();
  const long before = ReadStatusKb("VmRSS:");
  DispatchDroppedFile(window, path.c_str());
  const long peak = ReadStatusKb("VmHWM:");
  TimeBesideFloor(
      state, floor, [&] { DispatchDroppedFile(window, path.c_str()); },
      [&] {
        std::remove(output.c_str());
        std::remove(floor_output.c_str());
      });
  // The write alone, which is part of the floor: the median of five.
  std::vector<double> writes;
  for (int i = 0; i < 5 && !error; ++i) {
    const Clock::time_point start = Clock::now();
    WriteFileSafely(platform, floor_output.c_str(), chunk.data(), output_bytes);
    writes.push_back(Seconds(Clock::now() - start));
  }
  if (!writes.empty())
    state.counters["write_ms"] = Median(writes) * 1000;
  if (measurable && before >= 0 && peak >= 0) {
    state.counters["memory_growth_mb"] =
        static_cast<double>(peak - before) / 1024.0;
  }
  state.counters["file_mb"] =
      static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

int RegisterPictureBenchmarks() {
  for (const char* name :
       {"bmp1-65535.bmp", "bmp1.bmp", "bmp4.bmp", "bmp8.bmp", "bmp16.bmp",
        "bmp24.bmp", "bmp32.bmp", "picture.png", "rgba.png", "grey16.png",
        "palette.png", "adam7.png", "picture.gif"}) {
    const bool bitmap = std::string(name).ends_with(".bmp");
    for (bool stretch : {false, true}) {
      // Stretched bitmaps also on one processor, where they are read in
      // order on one thread, beside one read on that processor.
      for (bool one_processor : {false, true}) {
        if (one_processor && !(bitmap && stretch))
          continue;
        const std::string label = std::string("picture/") + name +
                                  (stretch ? "-stretch" : "-copy") +
                                  (one_processor ? "-1cpu" : "");
        benchmark::RegisterBenchmark(label.c_str(), BM_LargePicture,
                                     std::string(name), stretch, one_processor)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
      }
    }
  }
  return 0;
}

const int kRegistered = RegisterPictureBenchmarks();

}  // namespace
}  // namespace brassfinch
