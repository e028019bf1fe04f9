#include "tests/support/PngReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace brassfinch {
namespace {

// A small inflater (stored, fixed and dynamic Huffman blocks), enough for
// reference pictures; speed does not matter here.
class Inflater {
 public:
  Inflater(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  bool Run(std::vector<unsigned char>* out) {
    out_ = out;
    int last;
    do {
      last = Bits(1);
      const int type = Bits(2);
      bool ok;
      if (type == 0)
        ok = Stored();
      else if (type == 1)
        ok = Fixed();
      else if (type == 2)
        ok = Dynamic();
      else
        ok = false;
      if (!ok || error_)
        return false;
    } while (!last);
    return true;
  }

 private:
  struct Huffman {
    short count[16];
    short symbol[320];
  };

  int Bits(int need) {
    int value = 0;
    for (int i = 0; i < need; ++i) {
      if (pos_ >= size_) {
        error_ = true;
        return 0;
      }
      value |= (data_[pos_] >> bit_ & 1) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++pos_;
      }
    }
    return value;
  }

  bool Stored() {
    if (bit_) {
      bit_ = 0;
      ++pos_;
    }
    if (pos_ + 4 > size_)
      return false;
    const size_t length = data_[pos_] | data_[pos_ + 1] << 8;
    pos_ += 4;
    if (pos_ + length > size_)
      return false;
    out_->insert(out_->end(), data_ + pos_, data_ + pos_ + length);
    pos_ += length;
    return true;
  }

  static bool Build(Huffman* h, const short* lengths, int n) {
    std::memset(h->count, 0, sizeof(h->count));
    for (int i = 0; i < n; ++i)
      ++h->count[lengths[i]];
    short offsets[16];
    offsets[1] = 0;
    for (int len = 1; len < 15; ++len)
      offsets[len + 1] = static_cast<short>(offsets[len] + h->count[len]);
    for (int i = 0; i < n; ++i) {
      if (lengths[i])
        h->symbol[offsets[lengths[i]]++] = static_cast<short>(i);
    }
    return true;
  }

  int Decode(const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= Bits(1);
      if (error_)
        return -1;
      const int count = h.count[len];
      if (code - count < first)
        return h.symbol[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    error_ = true;
    return -1;
  }

  bool Codes(const Huffman& lengths, const Huffman& distances) {
    static const short kLengthBase[29] = {
        3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const short kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                           1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                           4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistanceBase[30] = {
        1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const short kDistanceExtra[30] = {
        0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
      int symbol = Decode(lengths);
      if (symbol < 0)
        return false;
      if (symbol < 256) {
        out_->push_back(static_cast<unsigned char>(symbol));
      } else if (symbol == 256) {
        return true;
      } else {
        symbol -= 257;
        if (symbol >= 29)
          return false;
        const int length = kLengthBase[symbol] + Bits(kLengthExtra[symbol]);
        const int d = Decode(distances);
        if (d < 0 || d >= 30)
          return false;
        const size_t distance =
            static_cast<size_t>(kDistanceBase[d] + Bits(kDistanceExtra[d]));
        if (error_ || distance > out_->size())
          return false;
        for (int i = 0; i < length; ++i)
          out_->push_back((*out_)[out_->size() - distance]);
      }
    }
  }

  bool Fixed() {
    short lengths[288 + 30];
    int i = 0;
    for (; i < 144; ++i)
      lengths[i] = 8;
    for (; i < 256; ++i)
      lengths[i] = 9;
    for (; i < 280; ++i)
      lengths[i] = 7;
    for (; i < 288; ++i)
      lengths[i] = 8;
    for (; i < 288 + 30; ++i)
      lengths[i] = 5;
    Huffman literal, distance;
    Build(&literal, lengths, 288);
    Build(&distance, lengths + 288, 30);
    return Codes(literal, distance);
  }

  bool Dynamic() {
    static const short kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
    const int literals = Bits(5) + 257;
    const int distances = Bits(5) + 1;
    const int code_count = Bits(4) + 4;
    if (literals > 286 || distances > 30)
      return false;
    short lengths[320] = {};
    for (int i = 0; i < code_count; ++i)
      lengths[kOrder[i]] = static_cast<short>(Bits(3));
    Huffman code_lengths;
    Build(&code_lengths, lengths, 19);
    int index = 0;
    while (index < literals + distances) {
      int symbol = Decode(code_lengths);
      if (symbol < 0)
        return false;
      if (symbol < 16) {
        lengths[index++] = static_cast<short>(symbol);
        continue;
      }
      short repeat = 0;
      int times;
      if (symbol == 16) {
        if (index == 0)
          return false;
        repeat = lengths[index - 1];
        times = 3 + Bits(2);
      } else if (symbol == 17) {
        times = 3 + Bits(3);
      } else {
        times = 11 + Bits(7);
      }
      if (index + times > literals + distances)
        return false;
      while (times--)
        lengths[index++] = repeat;
    }
    Huffman literal, distance;
    Build(&literal, lengths, literals);
    Build(&distance, lengths + literals, distances);
    return Codes(literal, distance);
  }

  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
  int bit_ = 0;
  bool error_ = false;
  std::vector<unsigned char>* out_ = nullptr;
};

uint32_t BigEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

}  // namespace

bool ReadPng(const std::vector<unsigned char>& file,
             PngPicture* out,
             std::string* error) {
  static const unsigned char kSignature[8] = {0x89, 'P',  'N',  'G',
                                              '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
    *error = "not a PNG file";
    return false;
  }
  int width = 0, height = 0, depth = 0, colour = -1, interlace = 0;
  std::vector<unsigned char> palette, compressed, key;
  size_t pos = 8;
  while (pos + 12 <= file.size()) {
    const size_t length = BigEndian32(&file[pos]);
    if (length > file.size() - pos - 12) {
      *error = "chunk past the end";
      return false;
    }
    const unsigned char* type = &file[pos + 4];
    const unsigned char* body = &file[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
      width = static_cast<int>(BigEndian32(body));
      height = static_cast<int>(BigEndian32(body + 4));
      depth = body[8];
      colour = body[9];
      interlace = body[12];
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      palette.assign(body, body + length);
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      key.assign(body, body + length);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      compressed.insert(compressed.end(), body, body + length);
    }
    pos += length + 12;
  }
  int channels;
  switch (colour) {
    case 0:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 3:
      channels = 1;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      *error = "unknown colour type";
      return false;
  }
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
      interlace != 0 ||
      (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) ||
      compressed.size() < 2) {
    *error = "unsupported header";
    return false;
  }
  std::vector<unsigned char> raw;
  Inflater inflater(compressed.data() + 2, compressed.size() - 2);
  if (!inflater.Run(&raw)) {
    *error = "damaged compressed data";
    return false;
  }
  const size_t row_bytes =
      (static_cast<size_t>(width) * channels * depth + 7) / 8;
  const size_t step = std::max<size_t>(1, channels * depth / 8);
  if (raw.size() < (row_bytes + 1) * height) {
    *error = "short image data";
    return false;
  }
  std::vector<unsigned char> rows(row_bytes * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = &raw[(row_bytes + 1) * y];
    const int filter = in[0];
    ++in;
    unsigned char* row = &rows[row_bytes * y];
    const unsigned char* above = y ? row - row_bytes : nullptr;
    for (size_t x = 0; x < row_bytes; ++x) {
      const int a = x >= step ? row[x - step] : 0;
      const int b = above ? above[x] : 0;
      const int c = above && x >= step ? above[x - step] : 0;
      int predicted;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = Paeth(a, b, c);
          break;
        default:
          *error = "unknown filter";
          return false;
      }
      row[x] = static_cast<unsigned char>(in[x] + predicted);
    }
  }

  out->width = width;
  out->height = height;
  out->max = depth == 16 ? 65535 : 255;
  out->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  out->transparent.assign(static_cast<size_t>(width) * height, 0);
  auto sample = [&](const unsigned char* row, int index) -> unsigned {
    if (depth == 16)
      return static_cast<unsigned>(row[2 * index] << 8 | row[2 * index + 1]);
    if (depth == 8)
      return row[index];
    const int bit = index * depth;
    return row[bit / 8] >> (8 - depth - bit % 8) & ((1u << depth) - 1);
  };
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = &rows[row_bytes * y];
    for (int x = 0; x < width; ++x) {
      const size_t pixel = static_cast<size_t>(y) * width + x;
      uint16_t* rgb = &out->rgb[pixel * 3];
      unsigned char& transparent = out->transparent[pixel];
      auto keyed = [&](int channel, unsigned value) {
        return key.size() >= static_cast<size_t>(2 * channel + 2) &&
               (key[2 * channel] << 8 | key[2 * channel + 1]) ==
                   static_cast<int>(value);
      };
      if (colour == 3) {
        const unsigned index = sample(row, x);
        if (3 * index + 2 >= palette.size()) {
          *error = "index past the palette";
          return false;
        }
        for (int c = 0; c < 3; ++c)
          rgb[c] = palette[3 * index + c];
        transparent = index < key.size() && key[index] == 0;
      } else if (colour == 0 || colour == 4) {
        const unsigned value = sample(row, x * channels);
        unsigned grey = value;
        if (depth < 8)
          grey = grey * 255 / ((1u << depth) - 1);
        rgb[0] = rgb[1] = rgb[2] = static_cast<uint16_t>(grey);
        transparent =
            colour == 4 ? sample(row, x * channels + 1) == 0 : keyed(0, value);
      } else {
        for (int c = 0; c < 3; ++c)
          rgb[c] = static_cast<uint16_t>(sample(row, x * channels + c));
        transparent = colour == 6 ? sample(row, x * channels + 3) == 0
                                  : keyed(0, rgb[0]) && keyed(1, rgb[1]) &&
                                        keyed(2, rgb[2]);
      }
    }
  }
  return true;
}

}  // namespace brassfinch
