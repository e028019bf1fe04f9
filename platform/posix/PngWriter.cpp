// PNG files written through libspng.

#include "platform/posix/PngWriter.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace brassfinch {
namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

int EncodeRgbPng(const unsigned char* rgb,
                 int32_t width,
                 int32_t height,
                 std::vector<unsigned char>* png) {
  // Cleared before the first check, so each return of 0 leaves `png` empty instead of holding an
  // earlier picture's bytes.
  png->clear();
  if (width <= 0 || height <= 0)
    return 0;
  std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx || spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0)
    return 0;
  spng_ihdr header = {};
  header.width = static_cast<uint32_t>(width);
  header.height = static_cast<uint32_t>(height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  if (spng_set_ihdr(ctx.get(), &header) != 0)
    return 0;
  // The cast comes first so that the whole product is worked out in size_t: 30000 x 30000 x 3 is
  // 2,700,000,000, more than int32_t holds. The encoder refuses a size that doesn't match the
  // header.
  const size_t size = static_cast<size_t>(width) * height * 3;
  // SPNG_FMT_PNG takes the pixels in the header's own format, unconverted. Finalizing writes the
  // end of the PNG, which must be done before the buffer is fetched.
  if (spng_encode_image(ctx.get(), rgb, size, SPNG_FMT_PNG,
                        SPNG_ENCODE_FINALIZE) != 0)
    return 0;
  size_t length = 0;
  int error = 0;
  // The buffer is the caller's to free, with the allocator libspng uses.
  std::unique_ptr<unsigned char, decltype(&std::free)> bytes(
      static_cast<unsigned char*>(
          spng_get_png_buffer(ctx.get(), &length, &error)),
      &std::free);
  if (!bytes || error != 0)
    return 0;
  png->assign(bytes.get(), bytes.get() + length);
  return 1;
}

}  // namespace brassfinch
