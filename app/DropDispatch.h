#ifndef BRASSFINCH_APP_DROP_DISPATCH_H_
#define BRASSFINCH_APP_DROP_DISPATCH_H_

#include "app/ConverterWindow.h"

namespace brassfinch {

// Converts one dropped file at once, with the window's settings as they are
// now: ringtone sources (".txt", ".rtx") to ".dat", everything else to a
// native logo ".vkt". A file name without "." is ignored.
void DispatchDroppedFile(ConverterWindow& window, const char* path);

// Converts one logo source into a native file beside it. Always 1.
int ConvertLogoFile(ConverterWindow& window, const char* path);

}  // namespace brassfinch

#endif  // BRASSFINCH_APP_DROP_DISPATCH_H_
