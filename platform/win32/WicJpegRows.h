#ifndef BRASSFINCH_PLATFORM_WIN32_WIC_JPEG_ROWS_H_
#define BRASSFINCH_PLATFORM_WIN32_WIC_JPEG_ROWS_H_

#include <memory>

#include "logo/PictureRows.h"

namespace brassfinch {

// JPEG pictures through the system's imaging component, turned upright by
// their Exif orientation; null, with the reason told to `control`, when the
// file is refused.
std::unique_ptr<PictureRows> OpenWicJpegRows(std::unique_ptr<InputFile> file,
                                             JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_WIC_JPEG_ROWS_H_
