// One-bit logos as PNG through libspng's encoder: a two-entry palette at one
// bit a pixel, the rows as the picture packs them.

#include <spng.h>

#include <cstdlib>
#include <memory>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/PictureWriter.h"

namespace brassfinch {
namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

int EncodeSystemPng(const OneBitPicture& picture,
                    std::vector<unsigned char>* out,
                    JobControl* control) {
  if (picture.width <= 0 || picture.height <= 0)
    return FailWith(control, kReasonNoPixels);
  std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx)
    return FailWith(control, kReasonPngNotEncoded);
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // A logo's pixels are at most 80 rows of 21 bytes: a small window and
  // little memory hold them whole, and spare the encoder setting up what
  // large pictures need.
  spng_set_option(ctx.get(), SPNG_IMG_WINDOW_BITS, 11);
  spng_set_option(ctx.get(), SPNG_IMG_MEM_LEVEL, 2);
  spng_ihdr ihdr = {};
  ihdr.width = static_cast<uint32_t>(picture.width);
  ihdr.height = static_cast<uint32_t>(picture.height);
  ihdr.bit_depth = 1;
  ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_plte plte = {};
  plte.n_entries = 2;
  for (int i = 0; i < 2; ++i) {
    plte.entries[i].red = static_cast<uint8_t>(picture.colours[i] >> 16);
    plte.entries[i].green = static_cast<uint8_t>(picture.colours[i] >> 8);
    plte.entries[i].blue = static_cast<uint8_t>(picture.colours[i]);
  }
  int error = spng_set_ihdr(ctx.get(), &ihdr);
  if (!error)
    error = spng_set_plte(ctx.get(), &plte);
  if (!error)
    error =
        spng_encode_image(ctx.get(), picture.rows.data(), picture.rows.size(),
                          SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t size = 0;
  void* png = error ? nullptr : spng_get_png_buffer(ctx.get(), &size, &error);
  if (!png || error) {
    std::free(png);
    return FailWith(control, kReasonPngNotEncoded);
  }
  const unsigned char* bytes = static_cast<const unsigned char*>(png);
  out->assign(bytes, bytes + size);
  std::free(png);
  return 1;
}

}  // namespace brassfinch
