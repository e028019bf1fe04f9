// Feeds any bytes to one logo loader as the file BRASSFINCH_FUZZ_EXTENSION,
// through the same path a dropped file takes. The last input byte picks the
// window's options: bit 0 "Stretch to fit", bits 1 to 3 the output choice
// (values above 3 are no choice at all). Whatever loads must give a native
// file that reads back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/MemoryPlatform.h"
#include "logo/LogoCanvas.h"

using brassfinch::LogoCanvas;
using brassfinch::MemoryPlatform;
using brassfinch::OutputChoice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const unsigned options = data[size - 1];
  const char* path = "input" BRASSFINCH_FUZZ_EXTENSION;
  MemoryPlatform platform;
  platform.files[path].assign(data, data + size - 1);

  LogoCanvas canvas;
  canvas.LoadLogoFile(platform, path, options & 1,
                      static_cast<OutputChoice>(options >> 1 & 7));

  unsigned char out[LogoCanvas::kMaxVktBytes];
  size_t out_size = canvas.BuildVktBytes(brassfinch::kSave3210, out);
  LogoCanvas reread;
  if (!reread.ReadVktBytes(out, out_size))
    std::abort();
  unsigned char again[LogoCanvas::kMaxVktBytes];
  if (reread.BuildVktBytes(brassfinch::kSave3210, again) != out_size ||
      __builtin_memcmp(out, again, out_size) != 0)
    std::abort();
  return 0;
}
