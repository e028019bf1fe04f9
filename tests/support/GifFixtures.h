#ifndef BRASSFINCH_TESTS_SUPPORT_GIF_FIXTURES_H_
#define BRASSFINCH_TESTS_SUPPORT_GIF_FIXTURES_H_

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace brassfinch {

// One frame of a GIF fixture: its place on the screen, its own colour
// table (none when empty), and its pixels as indices, row by row.
struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  // A graphic control block naming this index transparent, when >= 0.
  int transparent = -1;
  std::vector<uint32_t> colours;  // 0xRRGGBB, a power of 2 of them
  std::vector<unsigned char> indices;
};

struct GifLayout {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> colours;  // the global table; none when empty
  std::vector<GifFrame> frames;
};

// The bits of a colour table of `count` entries, as the packed fields
// hold them (count = 2 << bits).
inline int TableBits(size_t count) {
  int bits = 0;
  while ((size_t{2} << bits) < count)
    ++bits;
  return bits;
}

// LZW codes, least significant bit first, of one frame's indices. Every
// index goes out as its own code and a clear code comes often enough that
// the code width never grows: plain to write and still what any decoder
// must read.
inline std::vector<unsigned char> LzwCodes(
    const std::vector<unsigned char>& indices,
    int min_bits) {
  const unsigned clear = 1u << min_bits;
  const int width = min_bits + 1;
  std::vector<unsigned char> out;
  uint32_t buffer = 0;
  int held = 0;
  auto put = [&](unsigned code) {
    buffer |= code << held;
    held += width;
    while (held >= 8) {
      out.push_back(static_cast<unsigned char>(buffer & 0xFF));
      buffer >>= 8;
      held -= 8;
    }
  };
  const size_t per_clear = clear > 3 ? clear - 3 : 1;
  put(clear);
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i > 0 && i % per_clear == 0)
      put(clear);
    put(indices[i]);
  }
  put(clear + 1);
  if (held > 0)
    out.push_back(static_cast<unsigned char>(buffer & 0xFF));
  return out;
}

inline void PutWord(std::vector<unsigned char>& out, int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

inline void PutTable(std::vector<unsigned char>& out,
                     const std::vector<uint32_t>& colours) {
  const size_t count = size_t{2} << TableBits(colours.size());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = i < colours.size() ? colours[i] : 0;
    out.push_back(static_cast<unsigned char>(c >> 16));
    out.push_back(static_cast<unsigned char>(c >> 8));
    out.push_back(static_cast<unsigned char>(c));
  }
}

// The order in which an interlaced frame stores its rows.
inline std::vector<int> StoredRowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y)
      rows.push_back(y);
    return rows;
  }
  static const int kFirst[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kFirst[pass]; y < height; y += kStep[pass])
      rows.push_back(y);
  return rows;
}

// The file's bytes. `codes`, when given, replaces the first frame's LZW
// codes.
inline std::vector<unsigned char> MakeGif(
    const GifLayout& layout,
    const std::vector<unsigned char>* codes = nullptr) {
  std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, layout.width);
  PutWord(out, layout.height);
  const bool global = !layout.colours.empty();
  out.push_back(static_cast<unsigned char>(
      (global ? 0x80 | TableBits(layout.colours.size()) : 0) | 0x70));
  out.push_back(0);  // background index, not used
  out.push_back(0);  // aspect ratio
  if (global)
    PutTable(out, layout.colours);
  for (size_t f = 0; f < layout.frames.size(); ++f) {
    const GifFrame& frame = layout.frames[f];
    if (frame.transparent >= 0) {
      // Graphic control: 4 bytes, transparency flag, no delay, the index.
      const unsigned char block[] = {
          0x21, 0xF9, 4, 1, 0, 0, static_cast<unsigned char>(frame.transparent),
          0};
      out.insert(out.end(), std::begin(block), std::end(block));
    }
    out.push_back(0x2C);
    PutWord(out, frame.left);
    PutWord(out, frame.top);
    PutWord(out, frame.width);
    PutWord(out, frame.height);
    const bool local = !frame.colours.empty();
    out.push_back(static_cast<unsigned char>(
        (local ? 0x80 | TableBits(frame.colours.size()) : 0) |
        (frame.interlaced ? 0x40 : 0)));
    if (local)
      PutTable(out, frame.colours);
    const size_t count = (local ? frame.colours : layout.colours).size();
    const int min_bits = std::max(2, TableBits(count) + 1);
    std::vector<unsigned char> stored;
    for (int y : StoredRowOrder(frame.height, frame.interlaced))
      stored.insert(stored.end(), frame.indices.begin() + y * frame.width,
                    frame.indices.begin() + (y + 1) * frame.width);
    const std::vector<unsigned char> data =
        f == 0 && codes ? *codes : LzwCodes(stored, min_bits);
    out.push_back(static_cast<unsigned char>(min_bits));
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      out.push_back(static_cast<unsigned char>(n));
      out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_GIF_FIXTURES_H_
