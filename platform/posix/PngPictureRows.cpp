// PNG pictures through libspng: every colour type and depth, decoded to
// 16-bit red, green, blue and alpha so that no precision is lost, with the
// transparency chunk applied and gamma and colour profiles left alone (the
// samples as stored).

#include <spng.h>

#include <memory>
#include <new>
#include <utility>

#include "logo/LevelRows.h"
#include "platform/posix/PosixPictures.h"

namespace brassfinch {
namespace {

// Chunks larger than this are refused, and ancillary chunks kept in memory
// (text, profiles) may take at most this much together.
constexpr size_t kMaxChunkBytes = 16 * 1024 * 1024;
constexpr size_t kMaxCachedBytes = 16 * 1024 * 1024;

// The first column and the distance between columns of each Adam7 pass.
constexpr int kPassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

const char* ReasonFor(int error) {
  switch (error) {
    case SPNG_ESIGNATURE:
      return "not a PNG picture";
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
      return "larger than 65535 pixels a side";
    case SPNG_IO_EOF:
    case SPNG_IO_ERROR:
    case SPNG_EIDAT_TOO_SHORT:
    case SPNG_EOF:
      return "cut short";
    case SPNG_EMEM:
      return "too large for the memory at hand";
    case SPNG_ECHUNK_CRC:
      return "a damaged PNG chunk";
    default:
      return "damaged PNG data";
  }
}

class PngPictureRows : public LevelRows {
 public:
  PngPictureRows(std::unique_ptr<InputFile> file, JobControl* control)
      : LevelRows(control), file_(std::move(file)) {}
  ~PngPictureRows() override {
    if (ctx_)
      spng_ctx_free(ctx_);
  }

  int Open() {
    ctx_ = spng_ctx_new(0);
    if (!ctx_)
      return Fail("too large for the memory at hand");
    spng_set_image_limits(ctx_, kMaxPictureSide, kMaxPictureSide);
    spng_set_chunk_limits(ctx_, kMaxChunkBytes, kMaxCachedBytes);
    spng_set_png_stream(ctx_, Read, this);
    spng_ihdr ihdr;
    const int error = spng_get_ihdr(ctx_, &ihdr);
    if (error)
      return Fail(ReasonFor(error));
    return SetSize(ihdr.width, ihdr.height, ihdr.interlace_method != 0);
  }

 private:
  static int Read(spng_ctx*, void* user, void* dest, size_t length) {
    auto* self = static_cast<PngPictureRows*>(user);
    return self->file_->Read(dest, length) == length ? 0 : SPNG_IO_EOF;
  }

  int BeginRows() override {
    size_t size = 0;
    int error = spng_decoded_image_size(ctx_, SPNG_FMT_RGBA16, &size);
    if (!error)
      error = spng_decode_image(ctx_, nullptr, 0, SPNG_FMT_RGBA16,
                                SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    if (error)
      return Fail(ReasonFor(error));
    row_bytes_ = static_cast<size_t>(layout().width) * 8;
    row_.reset(new (std::nothrow) uint16_t[row_bytes_ / 2]);
    if (!row_)
      return Fail("too large for the memory at hand");
    return 1;
  }

  // Decodes one scanline into row_; `info` says which. Sets `*done` when
  // the picture's last scanline has been decoded, by this call or before
  // (then nothing is decoded).
  int DecodeScanline(spng_row_info* info, bool* done) {
    int error = spng_get_row_info(ctx_, info);
    if (error == SPNG_EOI) {
      *done = true;
      error = Finish();
      return error ? Fail(ReasonFor(error)) : 2;
    }
    if (!error) {
      error = spng_decode_row(ctx_, row_.get(), row_bytes_);
      if (error == SPNG_EOI) {
        *done = true;
        error = Finish();
      }
    }
    if (error)
      return Fail(ReasonFor(error));
    return 1;
  }

  // After the last scanline: the chunks up to the end, so that a damaged
  // checksum of the picture data refuses the picture. A file that ends
  // before its end chunk, with every pixel read, is taken as it is.
  int Finish() {
    const int error = spng_decode_chunks(ctx_);
    if (error == SPNG_IO_EOF || error == SPNG_EOF)
      return 0;
    return error;
  }

  void ToLevels(uint32_t* levels, int first, int step) const {
    const uint16_t* p = row_.get();
    for (int32_t x = first; x < layout().width; x += step)
      levels[x] =
          CompositeLevel(p[4 * x], p[4 * x + 1], p[4 * x + 2], p[4 * x + 3]);
  }

  int DecodeRows(uint32_t* levels, int32_t* count) override {
    *count = 1;
    spng_row_info info;
    bool done = false;
    const int decoded = DecodeScanline(&info, &done);
    if (decoded == 2)
      return Fail("cut short");
    if (!decoded)
      return 0;
    ToLevels(levels, 0, 1);
    return 1;
  }

  int DecodePiece(uint32_t* image, bool* done) override {
    spng_row_info info;
    const int decoded = DecodeScanline(&info, done);
    if (decoded != 1)
      return decoded;
    if (info.pass < 0 || info.pass > 6 ||
        info.row_num >= static_cast<uint32_t>(layout().height))
      return Fail("damaged PNG data");
    ToLevels(image + static_cast<size_t>(info.row_num) * layout().width,
             kPassFirstColumn[info.pass], kPassColumnStep[info.pass]);
    return 1;
  }

  std::unique_ptr<InputFile> file_;
  spng_ctx* ctx_ = nullptr;
  size_t row_bytes_ = 0;
  std::unique_ptr<uint16_t[]> row_;
};

}  // namespace

std::unique_ptr<PictureRows> OpenPngRows(std::unique_ptr<InputFile> file,
                                         JobControl* control) {
  std::unique_ptr<PngPictureRows> rows(
      new (std::nothrow) PngPictureRows(std::move(file), control));
  if (!rows || !rows->Open())
    return nullptr;
  return rows;
}

}  // namespace brassfinch
