// Startup logo files: a chunked container whose picture chunk, id "NSLD",
// holds an 84 x 48 picture in six bands of eight rows. Each band is 84
// bytes, one per column from left to right; bit 0 of a byte is the band's
// top row and bit 7 its bottom row.

#include "base/ByteReader.h"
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

int LogoCanvas::LoadStartupLogo(Platform& platform, const char* path) {
  ChunkFileReader reader;
  if (!reader.Open(platform, path))
    return 0;
  // A file without a picture still counts as read; the canvas keeps what
  // it held.
  DrawStartupChunks(reader, *this);
  return 1;
}

int LogoCanvas::DrawLcdBands(int32_t width,
                             int32_t height,
                             const unsigned char* bytes) {
  SetLogicalSize(width, height);
  Clear();
  // The band walk is fixed; `bytes` always holds six bands of 84 columns.
  ByteReader reader(bytes, kBandBytes);
  for (int32_t band = 0; band < kBandCount; ++band) {
    for (int32_t x = 0; x < kBandColumns; ++x) {
      unsigned char column = 0;
      reader.ReadByte(&column);
      const unsigned char mask = static_cast<unsigned char>(0x80u >> (x % 8));
      for (int32_t bit = 0; bit < 8; ++bit) {
        if (column >> bit & 1)
          SurfaceRow(8 * band + bit)[x / 8] |= mask;
      }
    }
  }
  return width * height / 8;
}

}  // namespace brassfinch
