#ifndef BRASSFINCH_PLATFORM_POSIX_POSIX_PICTURES_H_
#define BRASSFINCH_PLATFORM_POSIX_POSIX_PICTURES_H_

#include <memory>

#include "logo/PictureRows.h"

namespace brassfinch {

// The row sources of the libraries this system has for PNG (libspng) and
// GIF (giflib). Each reads the header of `file`; null, with the reason told
// to `control`, when it is refused.
std::unique_ptr<PictureRows> OpenPngRows(std::unique_ptr<InputFile> file,
                                         JobControl* control);
std::unique_ptr<PictureRows> OpenGifRows(std::unique_ptr<InputFile> file,
                                         JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_POSIX_POSIX_PICTURES_H_
