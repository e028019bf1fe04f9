/*
 * Serves a decoder's reads from a 64 KiB buffer, refilled from the file once used up, and passes a
 * picture file on to the opener for its format. The unread bytes run from `begin_` up to `end_`,
 * and equal values mean none are left. Ownership of the file moves along with it.
 */
#include "platform/posix/PosixPictures.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "logo/PictureFile.h"

namespace brassfinch {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

BufferedInput::BufferedInput(std::unique_ptr<InputFile> file)
    : file_(std::move(file)),
      buffer_(new (std::nothrow) unsigned char[kBufferBytes]) {}

BufferedInput::~BufferedInput() = default;

size_t BufferedInput::Read(void* dest, size_t size) {
  auto* out = static_cast<unsigned char*>(dest);
  size_t done = 0;
  while (done < size) {
    // The file is touched only once the buffer is drained, so bytes come out in file order even
    // when a large read bypasses it.
    if (begin_ == end_) {
      // Large reads, and all reads when no buffer could be had, go
      // straight to the file.
      if (!buffer_ || size - done >= kBufferBytes)
        return done + file_->Read(out + done, size - done);
      begin_ = 0;
      end_ = file_->Read(buffer_.get(), kBufferBytes);
      if (end_ == 0)
        return done;
    }
    // With 30 bytes left and 100 wanted, this pass copies 30; the next refills and copies 70.
    const size_t part = std::min(size - done, end_ - begin_);
    std::memcpy(out + done, buffer_.get() + begin_, part);
    begin_ += part;
    done += part;
  }
  return done;
}

std::unique_ptr<PictureRows> OpenSystemPicture(PictureFormat format,
                                               std::unique_ptr<InputFile> file,
                                               JobControl* control) {
  switch (format) {
    case PictureFormat::kPng:
      return OpenPngRows(std::move(file), control);
    case PictureFormat::kGif:
      return OpenGifRows(std::move(file), control);
    case PictureFormat::kBmp:
      break;  // read by the core itself
    case PictureFormat::kJpeg:
      return OpenJpegRows(std::move(file), control);
  }
  // Reached for kBmp, with nothing told to `control` here.
  return nullptr;
}

}  // namespace brassfinch
