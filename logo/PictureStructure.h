#ifndef BRASSFINCH_LOGO_PICTURE_STRUCTURE_H_
#define BRASSFINCH_LOGO_PICTURE_STRUCTURE_H_

#include <cstdint>

#include "base/Platform.h"

namespace brassfinch {

// Checks of a PNG or GIF file's structure, read through the file before a
// system decoder that is lenient about it sees it, so that every system
// refuses the same files with the same words. Each reads from the file's
// current place; each failure gives its reason (JobReasons.h) and leaves
// the file wherever the check stopped.

// What a PNG file's header chunk says.
struct PngHead {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The signature and the header chunk, which every PNG file starts with,
// from the start of `file` (the header's checksum is the chunk check's).
// 0 when the signature is not a PNG one, the file ends within the header's
// fields, or the first chunk is no header.
int ReadPngHead(InputFile& file, PngHead* head, const char** reason);

// Every whole chunk's checksum, from the chunk at the file's current place
// (the first is 8 bytes into the file) up to the image end chunk. 0 for a chunk
// that claims more than 2^31 - 1 bytes or whose checksum is wrong. A file that
// ends early passes: how that reads is the decoder's to say.
int CheckPngChunks(InputFile& file, const char** reason);

// What a GIF file's header says of its logical screen.
struct GifHead {
  uint32_t screen_width = 0;
  uint32_t screen_height = 0;
  // The packed fields: a global colour table of 2 << (flags & 7) entries
  // when the top bit is set.
  unsigned flags = 0;
};

// The signature and the logical screen, from the start of `file`. 0 when
// the signature is neither of the two GIF ones or the file ends within the
// screen's description.
int ReadGifHead(InputFile& file, GifHead* head, const char** reason);

// The blocks after the screen's description up to the end of the first
// frame's data, so that a file cut short, one without a frame and one
// without colours are told apart. `file` stands just after the screen's
// description, as ReadGifHead leaves it.
int CheckGifFirstFrame(InputFile& file,
                       const GifHead& head,
                       const char** reason);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_PICTURE_STRUCTURE_H_
