#ifndef BRASSFINCH_PLATFORM_POSIX_POSIX_PICTURES_H_
#define BRASSFINCH_PLATFORM_POSIX_POSIX_PICTURES_H_

#include <memory>

#include "logo/PictureRows.h"

namespace brassfinch {

// A file read through a buffer of its own, so that a decoder's many small
// reads come to a few large ones.
class BufferedInput {
 public:
  explicit BufferedInput(std::unique_ptr<InputFile> file);
  ~BufferedInput();
  BufferedInput(const BufferedInput&) = delete;
  BufferedInput& operator=(const BufferedInput&) = delete;

  // Reads up to `size` bytes; short only at the end of the file or on a
  // read error.
  size_t Read(void* dest, size_t size);

 private:
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

// The row sources of the libraries this system has for PNG (libspng), GIF
// (giflib) and JPEG (libjpeg-turbo). Each reads the header of `file`; null,
// with the reason told to `control`, when it is refused.
std::unique_ptr<PictureRows> OpenPngRows(std::unique_ptr<InputFile> file,
                                         JobControl* control);
std::unique_ptr<PictureRows> OpenGifRows(std::unique_ptr<InputFile> file,
                                         JobControl* control);
// JPEG through libjpeg-turbo.
std::unique_ptr<PictureRows> OpenJpegRows(std::unique_ptr<InputFile> file,
                                          JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_POSIX_POSIX_PICTURES_H_
