// Startup logo files: a chunked container whose picture chunk, id "NSLD",
// holds an 84 x 48 picture in six bands of eight rows. Each band is 84
// bytes, one per column from left to right; bit 0 of a byte is the band's
// top row and bit 7 its bottom row.

#include "base/ByteReader.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/ChunkFileReader.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

constexpr char kStartupChunkId[4] = {'N', 'S', 'L', 'D'};
constexpr int32_t kStartupWidth = 84;
constexpr int32_t kStartupHeight = 48;
constexpr int32_t kBandCount = 6;
constexpr int32_t kBandColumns = 84;
constexpr size_t kBandBytes = kBandCount * kBandColumns;

// Eight columns of a band as one word, column k in byte 7 - k.
uint64_t LoadEightColumns(const unsigned char* c) {
  return static_cast<uint64_t>(c[0]) << 56 | static_cast<uint64_t>(c[1]) << 48 |
         static_cast<uint64_t>(c[2]) << 40 | static_cast<uint64_t>(c[3]) << 32 |
         static_cast<uint64_t>(c[4]) << 24 | static_cast<uint64_t>(c[5]) << 16 |
         static_cast<uint64_t>(c[6]) << 8 | static_cast<uint64_t>(c[7]);
}

// The last columns of a band, fewer than eight, laid out the same way.
uint64_t LoadLastColumns(const unsigned char* c, int count) {
  uint64_t x = 0;
  for (int k = 0; k < count; ++k)
    x |= static_cast<uint64_t>(c[k]) << (8 * (7 - k));
  return x;
}

// Columns as loaded above become the bytes of the band's eight rows that
// hold them, byte b row b: an 8 x 8 bit transpose, which swaps bit c of
// byte r with bit r of byte c, in 2 x 2 blocks, then 4 x 4, then the two
// 4 x 4 corners. Column k then stands in bit 7 - k of every row byte, as
// the surface wants it.
uint64_t TransposeColumns(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

// Stores byte b of `rows` in row b of the band, at the same place.
void StoreBandRows(uint64_t rows, unsigned char* top) {
  constexpr int32_t kStride = LogoCanvas::kRowStride;
  top[0] = static_cast<unsigned char>(rows);
  top[kStride] = static_cast<unsigned char>(rows >> 8);
  top[2 * kStride] = static_cast<unsigned char>(rows >> 16);
  top[3 * kStride] = static_cast<unsigned char>(rows >> 24);
  top[4 * kStride] = static_cast<unsigned char>(rows >> 32);
  top[5 * kStride] = static_cast<unsigned char>(rows >> 40);
  top[6 * kStride] = static_cast<unsigned char>(rows >> 48);
  top[7 * kStride] = static_cast<unsigned char>(rows >> 56);
}

}  // namespace

int DrawStartupChunks(ChunkFileReader& reader, LogoCanvas& canvas) {
  int drawn = 0;
  while (reader.NextChunk()) {
    // An empty picture chunk is passed over like any other chunk.
    if (!reader.CurrentChunkIs(kStartupChunkId) ||
        reader.CurrentDataLength() == 0)
      continue;
    // Past being non-zero, the data length only locates the next chunk; the
    // picture is always the 504 bytes after the header. A chunk whose
    // picture would run past the body is passed over, so that no byte from
    // beyond the body is drawn, and the walk goes on.
    ByteReader data = reader.AfterChunkHeader();
    const unsigned char* picture;
    if (!data.ReadSpan(kBandBytes, &picture))
      continue;
    canvas.DrawLcdBands(kStartupWidth, kStartupHeight, picture);
    canvas.set_kind(LogoKind::Startup);
    drawn = 1;
  }
  return drawn;
}

int LogoCanvas::LoadStartupLogo(Platform& platform,
                                const char* path,
                                JobControl* control) {
  ChunkFileReader reader;
  if (!reader.Open(platform, path, control))
    return 0;
  // A file without a picture still counts as read; the canvas keeps what
  // it held.
  if (!DrawStartupChunks(reader, *this))
    FailWith(control, kReasonNoStartupPicture);
  return 1;
}

int LogoCanvas::LoadStartupPicture(Platform& platform,
                                   const char* path,
                                   JobControl* control) {
  ChunkFileReader reader;
  if (!reader.Open(platform, path, control))
    return 0;
  if (!DrawStartupChunks(reader, *this))
    return FailWith(control, kReasonNoStartupPicture);
  return 1;
}

int LogoCanvas::DrawLcdBands(int32_t width,
                             int32_t height,
                             const unsigned char* bytes) {
  SetLogicalSize(width, height);
  Clear();
  // The band walk is fixed; `bytes` always holds six bands of 84 columns.
  ByteReader reader(bytes, kBandBytes);
  const unsigned char* columns;
  if (!reader.ReadSpan(kBandBytes, &columns))
    return width * height / 8;  // the reader holds the bands whole
  for (int32_t band = 0; band < kBandCount; ++band) {
    unsigned char* rows = SurfaceRow(8 * band);
    int32_t x = 0;
    for (; x + 8 <= kBandColumns; x += 8)
      StoreBandRows(TransposeColumns(LoadEightColumns(columns + x)),
                    rows + x / 8);
    StoreBandRows(
        TransposeColumns(LoadLastColumns(columns + x, kBandColumns % 8)),
        rows + x / 8);
    columns += kBandColumns;
  }
  return width * height / 8;
}

int LogoCanvas::BuildStartupBytes(std::vector<unsigned char>* out,
                                  JobControl* control) const {
  if (kind_ != LogoKind::Startup || logical_width_ != kStartupWidth ||
      logical_height_ != kStartupHeight)
    return FailWith(control, kReasonStartupOnly);
  constexpr size_t kChunkBytes =
      ChunkFileReader::kChunkHeaderBytes + kBandBytes;
  // clang-format off
  *out = {'F', 'O', 'R', 'M',
          kChunkBytes >> 8, kChunkBytes & 0xFF,  // body length
          'N', 'S', 'L', 'D',
          kBandBytes >> 8, kBandBytes & 0xFF};   // picture length
  // clang-format on
  const size_t start = out->size();
  out->resize(start + kBandBytes, 0);
  unsigned char* bands = out->data() + start;
  for (int32_t y = 0; y < kStartupHeight; ++y) {
    unsigned char* band = bands + kBandColumns * (y / 8);
    const unsigned char bit = static_cast<unsigned char>(1u << (y % 8));
    for (int32_t x = 0; x < kStartupWidth; ++x) {
      if (GetPixel(x, y))
        band[x] |= bit;
    }
  }
  return 1;
}

}  // namespace brassfinch
