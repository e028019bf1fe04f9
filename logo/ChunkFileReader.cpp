/*
 * Walks the chunks of a container held in one private copy of its body. Open reads the file's head
 * and passes it to OpenBytes, which checks the announced length and copies the body. NextChunk
 * then moves a single position through that copy, and CurrentChunkIs and AfterChunkHeader answer
 * for wherever it stands. Opening again frees the body, so pointers handed out earlier end with
 * it.
 */
#include "logo/ChunkFileReader.h"

#include <cstring>
#include <new>

#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/LookAlike.h"

namespace brassfinch {

ChunkFileReader::ChunkFileReader() = default;

ChunkFileReader::~ChunkFileReader() = default;

void ChunkFileReader::Forget() {
  body_.reset();
  body_length_ = 0;
  has_chunk_ = false;
  chunk_offset_ = 0;
  data_length_ = 0;
}

const unsigned char* ChunkFileReader::Open(Platform& platform,
                                           const char* path,
                                           JobControl* control) {
  Forget();
  // The header and the longest body it can announce; what follows is never
  // read.
  FileHead head;
  if (!ReadFileHead(platform, path, kMaxFileBytes, &head)) {
    FailWith(control, kReasonNotOpened);
    return nullptr;
  }
  if (const char* reason = LookAlikeReason(head.bytes.get(), head.count,
                                           ExpectedBytes::kBinary)) {
    FailWith(control, reason);
    return nullptr;
  }
  const unsigned char* body = OpenBytes(head.bytes.get(), head.count);
  if (!body)
    FailWith(control, head.count == 0 ? kReasonEmpty : kReasonCutShort);
  return body;
}

const unsigned char* ChunkFileReader::OpenBytes(const unsigned char* data,
                                                size_t size) {
  Forget();
  ByteReader reader(data, size);
  uint32_t length;
  const unsigned char* body;
  if (!reader.Skip(4) || !reader.ReadBigEndian16(&length) ||
      !reader.ReadSpan(length, &body))
    return nullptr;
  // The body gets a block of exactly its own length, so nothing after it
  // can be reached through the reader.
  std::unique_ptr<unsigned char[]> block(
      new (std::nothrow) unsigned char[length]);
  if (!block)
    return nullptr;
  // A length of 0 still gets a block, so an empty body opens as non-null and NextChunk then finds
  // no chunk in it.
  if (length)
    std::memcpy(block.get(), body, length);
  body_ = std::move(block);
  body_length_ = length;
  return body_.get();
}

const unsigned char* ChunkFileReader::NextChunk() {
  if (!body_)
    return nullptr;
  // The position moves by declared lengths alone: a chunk at 16 with 10 bytes of data puts the
  // next one at 16 + 6 + 10 = 32.
  const size_t candidate =
      has_chunk_ ? chunk_offset_ + kChunkHeaderBytes + data_length_ : 0;
  ByteReader reader(body_.get(), body_length_);
  uint32_t length;
  // Just the six header bytes must fit. A chunk whose declared data runs past the body is still
  // returned, and the walk ends on the next call.
  if (!reader.Skip(candidate) || !reader.Skip(4) ||
      !reader.ReadBigEndian16(&length)) {
    // With the position cleared, a further call starts again at the first chunk.
    has_chunk_ = false;
    chunk_offset_ = 0;
    data_length_ = 0;
    return nullptr;
  }
  has_chunk_ = true;
  chunk_offset_ = candidate;
  data_length_ = length;
  return body_.get() + candidate;
}

int ChunkFileReader::CurrentChunkIs(const char* id) const {
  if (!has_chunk_ || !id)
    return 0;
  return std::memcmp(body_.get() + chunk_offset_, id, 4) == 0;
}

ByteReader ChunkFileReader::AfterChunkHeader() const {
  if (!has_chunk_)
    return ByteReader(nullptr, 0);
  ByteReader reader(body_.get(), body_length_);
  reader.Skip(chunk_offset_ + kChunkHeaderBytes);
  return ByteReader(reader.Current(), reader.Remaining());
}

}  // namespace brassfinch
