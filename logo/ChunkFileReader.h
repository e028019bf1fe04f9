#ifndef BRASSFINCH_LOGO_CHUNK_FILE_READER_H_
#define BRASSFINCH_LOGO_CHUNK_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/ByteReader.h"
#include "base/Platform.h"

namespace brassfinch {

class JobControl;
class LogoCanvas;

// Reads a chunked container: 4 bytes that are not looked at, a big-endian
// 16-bit body length L, then L bytes of body holding a sequence of chunks.
// Each chunk is a 4-byte id, a big-endian 16-bit data length and the data;
// the next chunk follows the data. Bytes after the body are never used.
class ChunkFileReader {
 public:
  static constexpr size_t kHeaderBytes = 6;
  static constexpr size_t kChunkHeaderBytes = 6;
  static constexpr size_t kMaxFileBytes = kHeaderBytes + 0xFFFF;

  ChunkFileReader();
  virtual ~ChunkFileReader();

  // Reads the header and the body of the file. Returns the body, or null
  // when the file cannot be opened, is shorter than its header or its body,
  // or no memory can be had, and then tells `control`, when given, why.
  // Forgets any earlier body and chunk.
  const unsigned char* Open(Platform& platform,
                            const char* path,
                            JobControl* control = nullptr);
  // The same for the bytes of a whole file held in memory; the body is
  // copied, so `data` may go away afterwards.
  const unsigned char* OpenBytes(const unsigned char* data, size_t size);

  // Moves to the first chunk, or on to the next one, and returns its start.
  // Null when there is no body, or when the next chunk's header would reach
  // past the end of the body; the walk is then over.
  const unsigned char* NextChunk();

  // 1 when there is a current chunk and its 4 id bytes equal the 4 bytes at
  // `id`, compared byte for byte; 0 for a null `id`.
  int CurrentChunkIs(const char* id) const;
  // The data length that the current chunk's header declares; 0 with no
  // current chunk.
  uint32_t CurrentDataLength() const { return has_chunk_ ? data_length_ : 0; }
  // A reader over the body from just after the current chunk's header to
  // the end of the body, which may reach beyond the chunk's declared data.
  // Empty with no current chunk.
  ByteReader AfterChunkHeader() const;

  uint32_t body_length() const { return body_length_; }

 private:
  void Forget();

  std::unique_ptr<unsigned char[]> body_;
  uint32_t body_length_ = 0;
  bool has_chunk_ = false;
  size_t chunk_offset_ = 0;
  uint32_t data_length_ = 0;
};

// Walks every chunk of an opened reader and draws each startup picture
// chunk into the canvas, the last one winning. Returns 1 when a picture was
// drawn, 0 when the canvas was left untouched.
int DrawStartupChunks(ChunkFileReader& reader, LogoCanvas& canvas);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_CHUNK_FILE_READER_H_
