#ifndef BRASSFINCH_TESTS_SUPPORT_PNG_FIXTURES_H_
#define BRASSFINCH_TESTS_SUPPORT_PNG_FIXTURES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace brassfinch {

inline uint32_t PngCrc(const unsigned char* data, size_t size, uint32_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc;
}

inline void PutBig32(std::vector<unsigned char>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk: length, type, data, and the checksum of type and data.
inline void PutChunk(std::vector<unsigned char>& out,
                     const char* type,
                     const std::vector<unsigned char>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBig32(out, PngCrc(body.data(), body.size(), 0xFFFFFFFFu) ^ 0xFFFFFFFFu);
}

// The picture data as a zlib stream of stored blocks, with its checksum.
inline std::vector<unsigned char> StoredZlib(
    const std::vector<unsigned char>& data) {
  std::vector<unsigned char> out = {0x78, 0x01};
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(65535, data.size() - pos);
    out.push_back(pos + n == data.size() ? 1 : 0);
    out.push_back(static_cast<unsigned char>(n & 0xFF));
    out.push_back(static_cast<unsigned char>(n >> 8));
    out.push_back(static_cast<unsigned char>(~n & 0xFF));
    out.push_back(static_cast<unsigned char>(~n >> 8 & 0xFF));
    out.insert(out.end(), data.begin() + pos, data.begin() + pos + n);
    pos += n;
  } while (pos < data.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, b << 16 | a);
  return out;
}

// A PNG file: the header, any chunks given (palette, transparency), and
// `scanlines` (each with its filter byte) stored without compression.
// Without scanlines, the file ends after the header.
inline std::vector<unsigned char> MakePng(
    uint32_t width,
    uint32_t height,
    int bit_depth,
    int colour_type,
    bool interlaced,
    const std::vector<unsigned char>& scanlines,
    const std::vector<std::pair<std::string, std::vector<unsigned char>>>&
        chunks = {}) {
  std::vector<unsigned char> out = {0x89, 'P',  'N',  'G',
                                    '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.push_back(static_cast<unsigned char>(bit_depth));
  header.push_back(static_cast<unsigned char>(colour_type));
  header.push_back(0);  // deflate
  header.push_back(0);  // adaptive filtering
  header.push_back(interlaced ? 1 : 0);
  PutChunk(out, "IHDR", header);
  if (scanlines.empty())
    return out;
  for (const auto& [type, data] : chunks)
    PutChunk(out, type.c_str(), data);
  PutChunk(out, "IDAT", StoredZlib(scanlines));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_TESTS_SUPPORT_PNG_FIXTURES_H_
