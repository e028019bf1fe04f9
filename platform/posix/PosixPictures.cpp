#include "platform/posix/PosixPictures.h"

#include <utility>

namespace brassfinch {

std::unique_ptr<PictureRows> OpenSystemPicture(SystemPicture format,
                                               std::unique_ptr<InputFile> file,
                                               JobControl* control) {
  switch (format) {
    case SystemPicture::kPng:
      return OpenPngRows(std::move(file), control);
    case SystemPicture::kGif:
      return OpenGifRows(std::move(file), control);
  }
  return nullptr;
}

}  // namespace brassfinch
