/*
 * Walks the byte layout of PNG and GIF files without decoding pixels, and answers 1 to accept or 0
 * with a reason set. The two head readers take a fixed number of bytes in one read and parse them
 * from memory, while the two checks stream on from wherever the file stands, so its position is
 * state shared between calls. CheckGifFirstFrame also needs the flags ReadGifHead stored;
 * CheckPngChunks needs nothing from ReadPngHead.
 */
#include "logo/PictureStructure.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/ByteReader.h"
#include "base/JobReasons.h"

namespace brassfinch {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P',  'N',  'G',
                                            '\r', '\n', 0x1A, '\n'};
// The signature and a header chunk's length, type and 13 bytes of fields.
constexpr size_t kPngHeadBytes = 8 + 8 + 13;

int Refuse(const char** reason, const char* why) {
  *reason = why;
  return 0;
}

// `size` bytes into `out`; 0 when the file has fewer left.
int ReadAll(InputFile& file, void* out, size_t size) {
  return file.Read(out, size) == size;
}

bool IsType(const unsigned char* type, const char* name) {
  return std::memcmp(type, name, 4) == 0;
}

// Takes and returns the raw running value, so a chunk's type and data can be fed in pieces; the
// caller starts at 0xFFFFFFFF and inverts the result.
uint32_t Crc(const unsigned char* data, size_t size, uint32_t crc) {
  static const struct Table {
    uint32_t entries[256];
    Table() {
      for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Eight steps shift the byte out: 128 moves down to 1 in seven, and the eighth makes entry
        // 128 the polynomial 0xEDB88320.
        for (int k = 0; k < 8; ++k)
          c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        entries[n] = c;
      }
    }
  } table;
  for (size_t i = 0; i < size; ++i)
    crc = table.entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Sub-blocks up to the empty one that ends them; 0 when the file ends
// first.
int SkipGifBlocks(InputFile& file) {
  for (;;) {
    unsigned char size;
    if (!ReadAll(file, &size, 1))
      return 0;
    if (size == 0)
      return 1;
    unsigned char block[255];
    if (!ReadAll(file, block, size))
      return 0;
  }
}

// A colour table of 2 << (flags & 7) entries, when the flags' top bit says
// there is one.
int SkipGifTable(InputFile& file, unsigned flags) {
  unsigned char table[768];
  // Three bytes an entry: flags 0x81 give 3 << 2 = 12 bytes, and the largest table, flags 0x87,
  // exactly fills the 768.
  return !(flags & 0x80) || ReadAll(file, table, 3u << ((flags & 7) + 1));
}

}  // namespace

int ReadPngHead(InputFile& file, PngHead* head, const char** reason) {
  unsigned char bytes[kPngHeadBytes];
  const size_t got = file.Read(bytes, sizeof(bytes));
  ByteReader reader(bytes, got);
  const unsigned char* signature;
  if (!reader.ReadSpan(8, &signature) ||
      std::memcmp(signature, kPngSignature, 8) != 0)
    return Refuse(reason, kReasonNotPng);
  // Between 8 and 28 bytes the signature matched but fields are missing. Past this test the reads
  // below fit, so their results go unchecked.
  if (got < sizeof(bytes))
    return Refuse(reason, kReasonCutShort);
  // Past being some length, the header's length only locates the next
  // chunk, which the chunk check reads.
  uint32_t length, width, height;
  const unsigned char* type;
  reader.ReadBigEndian32(&length);
  reader.ReadSpan(4, &type);
  if (!IsType(type, "IHDR"))
    return Refuse(reason, kReasonDamagedPng);
  reader.ReadBigEndian32(&width);
  reader.ReadBigEndian32(&height);
  head->width = width;
  head->height = height;
  return 1;
}

// ReadPngHead stops at byte 29, inside the header chunk, so the file must be moved back to byte 8
// before this runs after it.
int CheckPngChunks(InputFile& file, const char** reason) {
  unsigned char buffer[4096];
  for (;;) {
    unsigned char bytes[8];
    if (!ReadAll(file, bytes, sizeof(bytes)))
      return 1;
    ByteReader reader(bytes, sizeof(bytes));
    uint32_t length;
    const unsigned char* type;
    reader.ReadBigEndian32(&length);
    reader.ReadSpan(4, &type);
    if (length > 0x7FFFFFFFu)
      return Refuse(reason, kReasonDamagedPng);
    // The checksum covers the type and the data, not the length.
    uint32_t crc = Crc(type, 4, 0xFFFFFFFFu);
    // A length of 10000 goes through as 4096, 4096 and 1808 bytes; 0 skips the loop.
    for (uint32_t left = length; left > 0;) {
      const size_t want = std::min<size_t>(left, sizeof(buffer));
      if (!ReadAll(file, buffer, want))
        return 1;
      crc = Crc(buffer, want, crc);
      left -= static_cast<uint32_t>(want);
    }
    unsigned char stored_bytes[4];
    if (!ReadAll(file, stored_bytes, sizeof(stored_bytes)))
      return 1;
    ByteReader stored_reader(stored_bytes, sizeof(stored_bytes));
    uint32_t stored;
    stored_reader.ReadBigEndian32(&stored);
    if ((crc ^ 0xFFFFFFFFu) != stored)
      return Refuse(reason, kReasonDamagedPngChunk);
    // Tested after the checksum, so a damaged end chunk is still refused; anything behind it stays
    // unread.
    if (IsType(type, "IEND"))
      return 1;
  }
}

int ReadGifHead(InputFile& file, GifHead* head, const char** reason) {
  // The signature, the screen's width and height, the packed fields, the
  // background index and the aspect ratio.
  unsigned char bytes[13];
  const size_t got = file.Read(bytes, sizeof(bytes));
  ByteReader reader(bytes, got);
  const unsigned char* signature;
  if (!reader.ReadSpan(6, &signature) ||
      (std::memcmp(signature, "GIF87a", 6) != 0 &&
       std::memcmp(signature, "GIF89a", 6) != 0))
    return Refuse(reason, kReasonNotGif);
  uint32_t width, height;
  unsigned char flags;
  // The closing Skip only proves that the last two bytes exist: with 12 bytes read it fails, and
  // the file is cut short.
  if (!reader.ReadLittleEndian16(&width) ||
      !reader.ReadLittleEndian16(&height) || !reader.ReadByte(&flags) ||
      !reader.Skip(2))
    return Refuse(reason, kReasonCutShort);
  head->screen_width = width;
  head->screen_height = height;
  head->flags = flags;
  return 1;
}

int CheckGifFirstFrame(InputFile& file,
                       const GifHead& head,
                       const char** reason) {
  if (!SkipGifTable(file, head.flags))
    return Refuse(reason, kReasonCutShort);
  // Each turn that comes round again has consumed one whole extension; a frame, the trailer or a
  // refusal ends the loop.
  for (;;) {
    unsigned char introducer;
    if (!ReadAll(file, &introducer, 1))
      return Refuse(reason, kReasonCutShort);
    if (introducer == 0x3B)  // the trailer, before any frame
      return Refuse(reason, kReasonGifNoPicture);
    if (introducer == 0x21) {  // an extension: its label, then its blocks
      unsigned char label;
      if (!ReadAll(file, &label, 1) || !SkipGifBlocks(file))
        return Refuse(reason, kReasonCutShort);
      continue;
    }
    if (introducer != 0x2C)
      return Refuse(reason, kReasonDamagedGif);
    // The frame's place, size and packed fields.
    unsigned char descriptor[9];
    if (!ReadAll(file, descriptor, sizeof(descriptor)))
      return Refuse(reason, kReasonCutShort);
    ByteReader reader(descriptor, sizeof(descriptor));
    unsigned char flags;
    reader.Skip(8);
    reader.ReadByte(&flags);
    if (!SkipGifTable(file, flags))
      return Refuse(reason, kReasonCutShort);
    if (!(head.flags & 0x80) && !(flags & 0x80))
      return Refuse(reason, kReasonGifNoColours);
    unsigned char code_size;
    // The code size is stepped over unjudged, and the data counts as complete once its empty
    // sub-block arrives; later frames are not read.
    if (!ReadAll(file, &code_size, 1) || !SkipGifBlocks(file))
      return Refuse(reason, kReasonCutShort);
    return 1;
  }
}

}  // namespace brassfinch
