#ifndef BRASSFINCH_TESTS_SUPPORT_BMP_FIXTURES_H_
#define BRASSFINCH_TESTS_SUPPORT_BMP_FIXTURES_H_

// Small bitmap files built in the tests, and a helper that decodes a whole
// file into colours.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logo/BmpDecoder.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {

inline void PutLittleEndian(Bytes* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The fields of a bitmap file to build. Offsets are worked out unless set.
struct BmpLayout {
  uint32_t header_size = 40;
  int32_t width = 1;
  int32_t height = 1;  // negative: rows stored top row first
  uint32_t planes = 1;
  uint32_t bits = 24;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  // Written after a 40-byte header, inside larger ones (from byte 40).
  std::vector<uint32_t> masks;
  // Palette bytes as stored (4 per entry, 3 after a 12-byte header).
  Bytes palette;
  // Unused bytes between the palette and the pixel data.
  uint32_t gap = 0;
  // 0: right after the gap.
  uint32_t data_offset = 0;
  Bytes pixels;
};

inline Bytes MakeBmp(const BmpLayout& layout) {
  const bool masks_after = layout.header_size == 40 && !layout.masks.empty();
  const uint32_t start =
      14 + layout.header_size +
      (masks_after ? 4 * static_cast<uint32_t>(layout.masks.size()) : 0) +
      static_cast<uint32_t>(layout.palette.size());
  const uint32_t offset =
      layout.data_offset ? layout.data_offset : start + layout.gap;
  Bytes out = {'B', 'M'};
  PutLittleEndian(&out, offset + layout.pixels.size(), 4);
  PutLittleEndian(&out, 0, 4);
  PutLittleEndian(&out, offset, 4);
  Bytes header;
  PutLittleEndian(&header, layout.header_size, 4);
  if (layout.header_size == 12) {
    PutLittleEndian(&header, static_cast<uint16_t>(layout.width), 2);
    PutLittleEndian(&header, static_cast<uint16_t>(layout.height), 2);
    PutLittleEndian(&header, layout.planes, 2);
    PutLittleEndian(&header, layout.bits, 2);
  } else {
    PutLittleEndian(&header, static_cast<uint32_t>(layout.width), 4);
    PutLittleEndian(&header, static_cast<uint32_t>(layout.height), 4);
    PutLittleEndian(&header, layout.planes, 2);
    PutLittleEndian(&header, layout.bits, 2);
    PutLittleEndian(&header, layout.compression, 4);
    PutLittleEndian(&header, 0, 4);     // image size
    PutLittleEndian(&header, 2835, 4);  // pixels per metre
    PutLittleEndian(&header, 2835, 4);
    PutLittleEndian(&header, layout.colours_used, 4);
    PutLittleEndian(&header, 0, 4);  // important colours
    if (!masks_after) {
      for (uint32_t mask : layout.masks)
        PutLittleEndian(&header, mask, 4);
    }
  }
  header.resize(layout.header_size, 0);
  out.insert(out.end(), header.begin(), header.end());
  if (masks_after) {
    for (uint32_t mask : layout.masks)
      PutLittleEndian(&out, mask, 4);
  }
  out.insert(out.end(), layout.palette.begin(), layout.palette.end());
  out.resize(offset, 0);
  out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
  return out;
}

// Uncompressed rows in stored order (bottom row first unless `top_down`),
// padded to 4 bytes. `value(x, y)` gives a palette index for 1 to 8 bits,
// the stored little-endian value for 16 and 32 bits, and 0xRRGGBB for 24.
inline Bytes StoredRows(int width,
                        int height,
                        int bits,
                        bool top_down,
                        const std::function<uint32_t(int, int)>& value) {
  const size_t row_bytes = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  Bytes out;
  for (int i = 0; i < height; ++i) {
    const int y = top_down ? i : height - 1 - i;
    Bytes row(row_bytes, 0);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = value(x, y);
      if (bits < 8) {
        const int bit = x * bits;
        row[bit / 8] |= static_cast<unsigned char>(v << (8 - bits - bit % 8));
      } else {
        for (int b = 0; b < bits / 8; ++b)
          row[x * bits / 8 + b] = static_cast<unsigned char>(v >> (8 * b));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Palette bytes for colours given as 0xRRGGBB.
inline Bytes PaletteBytes(const std::vector<uint32_t>& colours,
                          int entry_bytes = 4) {
  Bytes out;
  for (uint32_t c : colours) {
    out.push_back(static_cast<unsigned char>(c));
    out.push_back(static_cast<unsigned char>(c >> 8));
    out.push_back(static_cast<unsigned char>(c >> 16));
    if (entry_bytes == 4)
      out.push_back(0);
  }
  return out;
}

// A whole decoded picture: 0xRRGGBB per pixel, top row first.
struct DecodedBmp {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// Decodes the file at `path` whole. 0 when it is refused or its pixel data
// fails; every pixel that no row covered stays 0xFF000000.
inline int DecodeBmpFile(Platform& platform,
                         const std::string& path,
                         DecodedBmp* out,
                         int32_t columns = -1,
                         int32_t rows = -1) {
  BitmapPicture picture;
  if (!picture.Open(platform, path.c_str()))
    return 0;
  out->width = columns < 0 ? picture.width() : columns;
  out->height = rows < 0 ? picture.height() : rows;
  out->pixels.assign(static_cast<size_t>(out->width) * out->height,
                     0xFF000000u);
  if (!picture.StartRows(out->width, out->height))
    return 0;
  const int step = picture.pixel_bytes();
  const int direction = picture.top_down() ? 1 : -1;
  BitmapRows batch;
  while (picture.NextRows(&batch)) {
    for (int i = 0; i < batch.count; ++i) {
      const int y = batch.y + direction * i;
      if (y < 0 || y >= out->height)
        return 0;
      for (int x = 0; x < out->width; ++x) {
        const unsigned char* p = batch.pixels + batch.stride * i + step * x;
        out->pixels[static_cast<size_t>(y) * out->width + x] =
            static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
      }
    }
  }
  return !picture.failed();
}

// The test platform, counting what is read from files and how often a read
// position is set.
class CountingPlatform : public TestPlatform {
 public:
  std::unique_ptr<InputFile> OpenForReading(const char* path) override {
    std::unique_ptr<InputFile> file = TestPlatform::OpenForReading(path);
    if (!file)
      return nullptr;
    return std::make_unique<CountingFile>(std::move(file), this);
  }

  uint64_t bytes_read = 0;
  int seeks = 0;

 private:
  class CountingFile : public InputFile {
   public:
    CountingFile(std::unique_ptr<InputFile> inner, CountingPlatform* owner)
        : inner_(std::move(inner)), owner_(owner) {}
    size_t Read(void* buffer, size_t size) override {
      const size_t got = inner_->Read(buffer, size);
      owner_->bytes_read += got;
      return got;
    }
    int Seek(uint64_t offset) override {
      ++owner_->seeks;
      return inner_->Seek(offset);
    }
    uint64_t Size() const override { return inner_->Size(); }

   private:
    std::unique_ptr<InputFile> inner_;
    CountingPlatform* owner_;
  };
};

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_BMP_FIXTURES_H_
