#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "logo/ChunkFileReader.h"
#include "logo/LogoCanvas.h"
#include "tests/support/CanvasState.h"
#include "tests/support/TestSupport.h"

namespace brassfinch {
namespace {

bool PatternA(int x, int y) {
  return (x * 5 + y * 3) % 7 < 3 || x == y;
}
bool PatternB(int x, int y) {
  return (x + 2 * y) % 5 == 1;
}

// The 504 picture bytes of an 84 x 48 picture: six bands of 84 columns,
// bit 0 of each byte the band's top row.
Bytes Bands(bool (*on)(int, int)) {
  Bytes bytes(504, 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 84; ++x)
      if (on(x, y))
        bytes[84 * (y / 8) + x] |= static_cast<unsigned char>(1 << (y % 8));
  return bytes;
}

Bytes Chunk(const char* id, unsigned length, const Bytes& data) {
  Bytes chunk(id, id + 4);
  chunk.push_back(static_cast<unsigned char>(length >> 8));
  chunk.push_back(static_cast<unsigned char>(length & 0xFF));
  chunk.insert(chunk.end(), data.begin(), data.end());
  return chunk;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A whole file: 4 bytes that are not looked at, the body length, the body.
Bytes Container(const Bytes& body, const char* head = "\x00\x11\x22\x33") {
  Bytes file(head, head + 4);
  file.push_back(static_cast<unsigned char>(body.size() >> 8));
  file.push_back(static_cast<unsigned char>(body.size() & 0xFF));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// What a canvas looks like after the picture of `bands` was loaded.
CanvasState Loaded(const Bytes& bands) {
  LogoCanvas canvas;
  Scribble(&canvas);
  canvas.DrawLcdBands(84, 48, bands.data());
  canvas.set_kind(LogoKind::Startup);
  return StateOf(canvas);
}

TEST(StartupLogoTest, DrawLcdBandsBitOrder) {
  static const struct {
    size_t index;
    unsigned char value;
    int x, y;
  } kCases[] = {
      {0, 0x01, 0, 0},     {0, 0x80, 0, 7}, {84, 0x01, 0, 8},
      {503, 0x80, 83, 47}, {9, 0x04, 9, 2}, {262, 0x10, 10, 28},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << int{c.value});
    Bytes bands(504, 0);
    bands[c.index] = c.value;
    LogoCanvas canvas;
    Scribble(&canvas);
    EXPECT_EQ(504, canvas.DrawLcdBands(84, 48, bands.data()));
    EXPECT_EQ(84, canvas.logical_width());
    EXPECT_EQ(48, canvas.logical_height());
    // The canvas is cleared first: the one pixel is all there is.
    for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y)
      for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x)
        ASSERT_EQ(x == c.x && y == c.y, canvas.GetPixel(x, y)) << x << "," << y;
  }
}

TEST(StartupLogoTest, LoadsA516ByteFile) {
  TempDir dir;
  TestPlatform platform;
  const Bytes body = Chunk("NSLD", 504, Bands(PatternA));
  // What comes after the body is never read, not even a second picture.
  Bytes file = Join({Container(body), Chunk("NSLD", 504, Bands(PatternB))});
  ASSERT_EQ(516u, Container(body).size());
  WriteFile(dir.Path("a.nsl"), file);
  // The first four bytes are not looked at.
  WriteFile(dir.Path("b.nsl"), Container(body, "\xFF\xFE\x00\x01"));

  for (const char* name : {"a.nsl", "b.nsl"}) {
    SCOPED_TRACE(name);
    LogoCanvas canvas;
    Scribble(&canvas);
    ASSERT_EQ(1, canvas.LoadStartupLogo(platform, dir.Path(name).c_str()));
    EXPECT_EQ(LogoKind::Startup, canvas.kind());
    EXPECT_EQ(84, canvas.logical_width());
    EXPECT_EQ(48, canvas.logical_height());
    for (int y = 0; y < LogoCanvas::kSurfaceHeight; ++y)
      for (int x = 0; x < LogoCanvas::kSurfaceWidth; ++x)
        ASSERT_EQ(x < 84 && y < 48 && PatternA(x, y), canvas.GetPixel(x, y))
            << x << "," << y;
  }
}

TEST(StartupLogoTest, FilesThatCannotBeReadLeaveTheCanvasAlone) {
  TempDir dir;
  TestPlatform platform;
  const Bytes whole = Container(Chunk("NSLD", 504, Bands(PatternA)));
  static const struct {
    const char* name;
    size_t size;  // bytes of the whole file kept
  } kCases[] = {
      {"empty.nsl", 0},
      {"header.nsl", 5},   // shorter than the header
      {"short.nsl", 515},  // body one byte short
      {"bare.nsl", 6},     // a body of 510 announced, none there
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.Path(c.name), Bytes(whole.begin(), whole.begin() + c.size));
    LogoCanvas canvas;
    Scribble(&canvas);
    const CanvasState before = StateOf(canvas);
    EXPECT_EQ(0, canvas.LoadStartupLogo(platform, dir.Path(c.name).c_str()));
    EXPECT_TRUE(before == StateOf(canvas));
  }
  LogoCanvas canvas;
  EXPECT_EQ(0,
            canvas.LoadStartupLogo(platform, dir.Path("missing.nsl").c_str()));
}

TEST(StartupLogoTest, ChunkWalk) {
  const Bytes a = Bands(PatternA);
  const Bytes b = Bands(PatternB);
  // A picture chunk declaring 10 bytes: the next chunk starts 10 bytes
  // into its picture, and here that is a picture chunk of its own.
  Bytes inner = Join({Bytes(10, 0x5A), Chunk("NSLD", 504, b)});
  // The outer chunk draws its own 504 bytes first, which must differ from
  // the inner picture for the case to tell anything.
  ASSERT_NE(Bytes(inner.begin(), inner.begin() + 504), b);

  static const Bytes kNone;
  const struct {
    const char* name;
    Bytes body;
    const Bytes* picture;  // the one drawn last, or kNone for none
  } kCases[] = {
      {"no chunks", {}, &kNone},
      {"one picture", Chunk("NSLD", 504, a), &a},
      {"length beyond 504", Chunk("NSLD", 600, Join({a, Bytes(96, 0xFF)})), &a},
      {"second picture replaces the first",
       Join({Chunk("NSLD", 504, a), Chunk("NSLD", 504, b)}), &b},
      {"empty picture chunk passed over",
       Join({Chunk("NSLD", 0, {}), Chunk("NSLD", 504, a)}), &a},
      {"only an empty picture chunk",
       Join({Chunk("NSLD", 0, {}), Chunk("ABCD", 504, b)}), &kNone},
      {"other ids passed over by their length",
       Join({Chunk("ABCD", 3, {1, 2, 3}), Chunk("NSLD", 504, a),
             Chunk("nsld", 504, b), Chunk("NSLd", 504, b),
             Chunk("MSLD", 504, b), Chunk("XXXX", 0, {})}),
       &a},
      {"short length", Join({Chunk("NSLD", 10, {}), inner}), &b},
      {"header cut by the body's end",
       Join({Chunk("NSLD", 504, a), Bytes{'N', 'S', 'L', 'D', 0x01}}), &a},
      {"data running past the body",
       Join({Chunk("ABCD", 0xFFFF, {1}), Chunk("NSLD", 504, a)}), &kNone},
      // A picture whose 504 bytes run past the body is passed over, and
      // the picture before it stays.
      {"picture past the body",
       Join({Chunk("NSLD", 504, a), Chunk("NSLD", 503, Bytes(503, 0xFF))}), &a},
      {"only a picture past the body", Chunk("NSLD", 1, Bytes(503, 0xFF)),
       &kNone},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    LogoCanvas canvas;
    Scribble(&canvas);
    const CanvasState before = StateOf(canvas);
    const Bytes file = Container(c.body);
    ChunkFileReader reader;
    ASSERT_NE(nullptr, reader.OpenBytes(file.data(), file.size()));
    EXPECT_EQ(c.picture != &kNone, DrawStartupChunks(reader, canvas));
    if (c.picture == &kNone)
      EXPECT_TRUE(before == StateOf(canvas));
    else
      EXPECT_TRUE(Loaded(*c.picture) == StateOf(canvas));
  }
}

TEST(StartupLogoTest, ReaderVisitsEachChunkOnce) {
  const Bytes body = Join(
      {Chunk("ONE ", 2, {7, 7}), Chunk("TWO ", 0, {}), Chunk("NSLD", 1, {9})});
  ChunkFileReader reader;
  EXPECT_EQ(nullptr, reader.NextChunk());  // no body yet
  EXPECT_EQ(0, reader.CurrentChunkIs("NSLD"));
  const Bytes file = Container(body);
  const unsigned char* opened = reader.OpenBytes(file.data(), file.size());
  ASSERT_NE(nullptr, opened);
  EXPECT_EQ(body.size(), reader.body_length());
  EXPECT_EQ(0, std::memcmp(opened, body.data(), body.size()));

  static const struct {
    const char* id;
    uint32_t length;
    size_t offset;
  } kChunks[] = {{"ONE ", 2, 0}, {"TWO ", 0, 8}, {"NSLD", 1, 14}};
  for (const auto& chunk : kChunks) {
    SCOPED_TRACE(chunk.id);
    ASSERT_EQ(opened + chunk.offset, reader.NextChunk());
    EXPECT_EQ(1, reader.CurrentChunkIs(chunk.id));
    EXPECT_EQ(0, reader.CurrentChunkIs("XXXX"));
    EXPECT_EQ(0, reader.CurrentChunkIs(nullptr));
    EXPECT_EQ(chunk.length, reader.CurrentDataLength());
    EXPECT_EQ(body.size() - chunk.offset - 6,
              reader.AfterChunkHeader().Remaining());
  }
  EXPECT_EQ(nullptr, reader.NextChunk());
  EXPECT_EQ(0, reader.CurrentChunkIs("NSLD"));
  EXPECT_EQ(0u, reader.AfterChunkHeader().Remaining());

  // A failed open forgets the body it had.
  EXPECT_EQ(nullptr, reader.OpenBytes(file.data(), file.size() - 1));
  EXPECT_EQ(0u, reader.body_length());
  EXPECT_EQ(nullptr, reader.NextChunk());
}

TEST(StartupLogoTest, ReaderOpensFilesLikeBytes) {
  TempDir dir;
  TestPlatform platform;
  // The largest body there is, with bytes after it.
  const unsigned pad = 0xFFFF - 6 - 510;
  Bytes body = Join({Chunk("PAD ", pad, Bytes(pad, 0xEE)),
                     Chunk("NSLD", 504, Bands(PatternA))});
  ASSERT_EQ(0xFFFFu, body.size());
  Bytes file = Container(body);
  file.resize(file.size() + 100, 0xCC);
  WriteFile(dir.Path("big.nsl"), file);

  ChunkFileReader reader;
  ASSERT_NE(nullptr, reader.Open(platform, dir.Path("big.nsl").c_str()));
  EXPECT_EQ(0xFFFFu, reader.body_length());
  ASSERT_NE(nullptr, reader.NextChunk());
  ASSERT_NE(nullptr, reader.NextChunk());
  EXPECT_EQ(1, reader.CurrentChunkIs("NSLD"));

  WriteFile(dir.Path("cut.nsl"), Bytes(file.begin(), file.begin() + 0xFFFF));
  EXPECT_EQ(nullptr, reader.Open(platform, dir.Path("cut.nsl").c_str()));
  EXPECT_EQ(nullptr, reader.Open(platform, dir.Path("none.nsl").c_str()));
  EXPECT_EQ(0u, reader.body_length());
}

}  // namespace
}  // namespace brassfinch
