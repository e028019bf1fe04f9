#include "app/DropDispatch.h"

#include "app/ConvertJob.h"
#include "base/PathNames.h"

namespace brassfinch {

void DispatchDroppedFile(ConverterWindow& window, const char* path) {
  JobRequest request = ReadJobSettings(window);
  request.path = path;
  ConvertFile(window.platform(), request, nullptr);
}

int ConvertLogoFile(ConverterWindow& window, const char* path) {
  // Routed as a logo whatever its extension: only a name without "." is
  // passed over, since it has no output name.
  JobRequest request = ReadJobSettings(window);
  request.path = path;
  if (FindExtension(window.platform().Paths(), path))
    ConvertLogoJob(window.platform(), request, nullptr);
  return 1;
}

}  // namespace brassfinch
