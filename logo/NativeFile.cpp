// The native logo file: "VKT ", version 1, the kind, an info byte that may
// announce extension bytes, width, height, depth 1, then one packed row per
// line of the picture.

#include <algorithm>
#include <cstring>

#include "base/ByteReader.h"
#include "base/FileIo.h"
#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "base/LookAlike.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

int ReadVktHeader(ByteReader* reader,
                  unsigned char* kind,
                  unsigned char* width,
                  unsigned char* height,
                  JobControl* control) {
  const unsigned char* magic;
  unsigned char version;
  if (reader->Remaining() == 0)
    return FailWith(control, kReasonEmpty);
  // The first bytes that are not ours make it another file; running out of
  // bytes first makes it one cut short.
  if (!reader->ReadSpan(4, &magic))
    return FailWith(control, kReasonCutShort);
  if (std::memcmp(magic, "VKT ", 4) != 0)
    return FailWith(control, kReasonNotNative);
  if (!reader->ReadByte(&version))
    return FailWith(control, kReasonCutShort);
  if (version != 1)
    return FailWith(control, kReasonNotNative);
  if (!reader->ReadByte(kind))
    return FailWith(control, kReasonCutShort);
  if (*kind > 3)
    return FailWith(control, kReasonNotNative);
  unsigned char info;
  if (!reader->ReadByte(&info))
    return FailWith(control, kReasonCutShort);
  // The info byte's top bit announces extension bytes, which run up to and
  // including the first byte with its top bit clear.
  if (info & 0x80) {
    unsigned char extension;
    do {
      if (!reader->ReadByte(&extension))
        return FailWith(control, kReasonCutShort);
    } while (extension & 0x80);
  }
  unsigned char depth;
  if (!reader->ReadByte(width) || !reader->ReadByte(height) ||
      !reader->ReadByte(&depth))
    return FailWith(control, kReasonCutShort);
  return 1;
}

}  // namespace

int LogoCanvas::ReadHeadWith(Platform& platform,
                             const char* path,
                             JobControl* control,
                             int (LogoCanvas::*read)(const unsigned char*,
                                                     size_t,
                                                     JobControl*)) {
  FileHead head;
  if (!ReadFileHead(platform, path, kHeadBytes, &head))
    return FailWith(control, kReasonNotOpened);
  JobControl heard;
  const int loaded = (this->*read)(head.bytes.get(), head.count, &heard);
  FailWith(control,
           heard.reason() == kReasonCutShort && head.file_size > head.count
               ? TooLargeToRead<kHeadBytes>()
               : heard.reason());
  if (heard.note())
    NoteTo(control, heard.note());
  return loaded;
}

int LogoCanvas::ReadVktFile(Platform& platform,
                            const char* path,
                            JobControl* control) {
  return ReadHeadWith(platform, path, control, &LogoCanvas::ReadVktBytes);
}

int LogoCanvas::ReadVktBytes(const unsigned char* data,
                             size_t size,
                             JobControl* control) {
  // Bytes in memory read as the same file would: from its head only.
  ByteReader reader(data, std::min(size, kHeadBytes));
  unsigned char kind, width, height;
  // Another kind of file says what it is rather than only what it is not;
  // one that begins as ours is ours, however short.
  const size_t magic_bytes = std::min<size_t>(reader.Remaining(), 4);
  if (std::memcmp(data, "VKT ", magic_bytes) != 0) {
    if (const char* reason =
            LookAlikeReason(data, reader.Remaining(), ExpectedBytes::kBinary))
      FailWith(control, reason);
  }
  if (!ReadVktHeader(&reader, &kind, &width, &height, control)) {
    // A header that is not ours, or too short to be whole, still decides
    // the kind of the output: a network logo.
    kind_ = LogoKind::Network;
    return 0;
  }
  if (!TakePackedRows(&reader, width, height, control))
    return 0;
  kind_ = static_cast<LogoKind>(kind);
  return 1;
}

size_t LogoCanvas::BuildVktBytes(int32_t save_code, unsigned char* out) const {
  unsigned char kind;
  switch (save_code) {
    case kSaveGroup:
      kind = 1;
      break;
    case kSaveStartup:
      kind = 2;
      break;
    case kSave3210:
      kind = 3;
      break;
    default:
      kind = 0;
      break;
  }
  // The header always describes the rows that follow it: the logical size,
  // held to the surface.
  const int32_t width = std::clamp(logical_width_, 0, kSurfaceWidth);
  const int32_t height = std::clamp(logical_height_, 0, kSurfaceHeight);
  // clang-format off
  const unsigned char header[10] = {
      'V', 'K', 'T', ' ',
      1,                                   // version
      kind,
      0,                                   // info: no extension bytes
      static_cast<unsigned char>(width),
      static_cast<unsigned char>(height),
      1};                                  // depth
  // clang-format on
  std::memcpy(out, header, sizeof(header));
  size_t size = sizeof(header);
  // Each row is copied as the whole surface row, a copy of fixed size, and
  // the next row written over what lies past its own bytes; even the last
  // copy ends within the kMaxVktBytes of `out`.
  const size_t row_bytes = static_cast<size_t>(RowBytes(width));
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(out + size, SurfaceRow(y), kRowStride);
    size += row_bytes;
  }
  return size;
}

int LogoCanvas::WriteVktFile(Platform& platform,
                             int32_t save_code,
                             const char* path) const {
  unsigned char bytes[kMaxVktBytes];
  size_t size = BuildVktBytes(save_code, bytes);
  return WriteFileSafely(platform, path, bytes, size);
}

}  // namespace brassfinch
