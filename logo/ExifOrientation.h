#ifndef BRASSFINCH_LOGO_EXIF_ORIENTATION_H_
#define BRASSFINCH_LOGO_EXIF_ORIENTATION_H_

#include <cstddef>

#include "base/Platform.h"

namespace brassfinch {

// The orientation tag (1 to 8) of an Exif block, as a JPEG file's APP1
// segment holds it after the segment's length: "Exif\0\0", then a TIFF
// header and its first directory. 1 (upright) when the block holds no such
// tag, or a value out of range, or is damaged.
int ExifOrientation(const unsigned char* data, size_t size);

// The orientation of a JPEG file, from the first Exif block among the
// segments before its picture data; 1 when there is none. Reads `file`
// from its start and leaves it anywhere.
int JpegFileOrientation(InputFile& file);

// Whether pictures of that orientation are stored on their side: their
// stored rows are the upright picture's columns (orientations 5 to 8).
inline bool OrientationTransposes(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_EXIF_ORIENTATION_H_
