// PNG pictures through libspng: every colour type and depth, with the
// transparency chunk applied and gamma and colour profiles left alone (the
// samples as stored). Rows are decoded in the narrowest form that holds the
// picture exactly: palette and grey pictures of up to 8 bits as their
// indices, with each index's level worked out once; 8-bit colour without
// transparency as its bytes; 16-bit grey without it as its samples; other
// 8-bit pictures as 8-bit red, green, blue and alpha, and other 16-bit ones
// as 16-bit red, green, blue and alpha. The pass rows of interlaced
// pictures are decoded so too where the form is whole bytes (8-bit colour,
// 16-bit grey), and as red, green, blue and alpha otherwise.
// Every form gives the same levels as the 16-bit one.

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "base/JobReasons.h"
#include "logo/LevelRows.h"
#include "logo/ScalerKernels.h"
#include "platform/posix/PosixPictures.h"

namespace brassfinch {
namespace {

// Chunks larger than this are refused, and ancillary chunks kept in memory
// (text, profiles) may take at most this much together.
constexpr size_t kMaxChunkBytes = 16 * 1024 * 1024;
constexpr size_t kMaxCachedBytes = 16 * 1024 * 1024;
// Rows as stored are handed out up to this many at a time, in a block of
// at most this many bytes (one row whatever its size).
constexpr size_t kBlockRows = 16;
constexpr size_t kBlockBytes = 256 * 1024;

// The first column and the distance between columns of each Adam7 pass.
constexpr int kPassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

const char* ReasonFor(int error) {
  switch (error) {
    case SPNG_ESIGNATURE:
      return kReasonNotPng;
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
      return kReasonSideTooLong;
    case SPNG_IO_EOF:
    case SPNG_IO_ERROR:
    case SPNG_EIDAT_TOO_SHORT:
    case SPNG_EOF:
      return kReasonCutShort;
    case SPNG_EMEM:
      return kReasonNoMemory;
    case SPNG_ECHUNK_CRC:
      return kReasonDamagedPngChunk;
    default:
      return kReasonDamagedPng;
  }
}

class PngPictureRows : public LevelRows {
 public:
  PngPictureRows(std::unique_ptr<InputFile> file, JobControl* control)
      : LevelRows(control), file_(std::move(file)) {}

  // The forms rows are decoded in.
  enum class Form {
    kIndices,  // as stored, each index's level in index_levels_
    kBytes,    // 8-bit red, green and blue as stored
    kGrey16,   // 16-bit grey as libspng gives it (in the host's order)
    kRgba8,    // 8-bit red, green, blue and alpha, transparency applied
    kRgba16,   // the same in 16 bits
  };
  ~PngPictureRows() override {
    if (ctx_)
      spng_ctx_free(ctx_);
  }

  int Open() {
    ctx_ = spng_ctx_new(0);
    if (!ctx_)
      return Fail(kReasonNoMemory);
    spng_set_image_limits(ctx_, kMaxPictureSide, kMaxPictureSide);
    spng_set_chunk_limits(ctx_, kMaxChunkBytes, kMaxCachedBytes);
    spng_set_png_stream(ctx_, Read, this);
    spng_ihdr ihdr;
    const int error = spng_get_ihdr(ctx_, &ihdr);
    if (error)
      return Fail(ReasonFor(error));
    if (!SetSize(ihdr.width, ihdr.height, ihdr.interlace_method != 0))
      return 0;
    return ChooseForm(ihdr);
  }

 private:
  static int Read(spng_ctx*, void* user, void* dest, size_t length) {
    auto* self = static_cast<PngPictureRows*>(user);
    return self->file_.Read(dest, length) == length ? 0 : SPNG_IO_EOF;
  }

  // Reads the chunks up to the picture data and picks the form of the rows
  // from the colour type, depth and transparency.
  int ChooseForm(const spng_ihdr& ihdr) {
    spng_trns trns;
    int error = spng_get_trns(ctx_, &trns);
    const bool has_trns = error == 0;
    if (error && error != SPNG_ECHUNKAVAIL)
      return Fail(ReasonFor(error));
    const int depth = ihdr.bit_depth;
    PictureLayout& layout = mutable_layout();
    const bool plain_rgb =
        ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && depth == 8 && !has_trns;
    const bool plain_grey16 = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE &&
                              depth == 16 && !has_trns;
    if (ihdr.interlace_method != 0) {
      // Pass rows are put together as levels in any case, from the samples
      // as stored where they are whole bytes without transparency.
      form_ = plain_rgb      ? Form::kBytes
              : plain_grey16 ? Form::kGrey16
              : depth <= 8   ? Form::kRgba8
                             : Form::kRgba16;
    } else if (ihdr.color_type == SPNG_COLOR_TYPE_INDEXED) {
      spng_plte plte;
      error = spng_get_plte(ctx_, &plte);
      if (error)
        return Fail(ReasonFor(error));
      // Indices past the palette are opaque black, as libspng decodes them;
      // entries past the transparency chunk's are opaque.
      const uint32_t entries = std::min<uint32_t>(plte.n_entries, 256);
      for (uint32_t i = 0; i < entries; ++i) {
        const spng_plte_entry& e = plte.entries[i];
        const uint32_t alpha =
            has_trns && i < trns.n_type3_entries ? trns.type3_alpha[i] : 255;
        index_levels_[i] = CompositeLevel(e.red * 257u, e.green * 257u,
                                          e.blue * 257u, alpha * 257u);
      }
      form_ = Form::kIndices;
    } else if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && depth <= 8) {
      // Each grey value widened to 16 bits as libspng widens it.
      const uint32_t top = (1u << depth) - 1;
      for (uint32_t v = 0; v <= top; ++v) {
        const uint32_t grey = v * 65535 / top;
        const bool clear = has_trns && trns.gray == v;
        index_levels_[v] = CompositeLevel(grey, grey, grey, clear ? 0 : 65535);
      }
      form_ = Form::kIndices;
    } else if (depth == 8) {
      form_ = plain_rgb ? Form::kBytes : Form::kRgba8;
    } else if (plain_grey16) {
      form_ = Form::kGrey16;
    } else {
      form_ = Form::kRgba16;
    }
    if (form_ == Form::kIndices) {
      layout.index_bits = depth;
      layout.index_levels = index_levels_;
    }
    if (form_ == Form::kBytes && ihdr.interlace_method == 0) {
      // Red, green, blue: the level rule weighs red and blue alike, so the
      // bytes serve as they are.
      layout.offers_colours = true;
      layout.pixel_bytes = 3;
    }
    return 1;
  }

  int BeginRows() override {
    const spng_format format = form_ == Form::kRgba8    ? SPNG_FMT_RGBA8
                               : form_ == Form::kRgba16 ? SPNG_FMT_RGBA16
                                                        : SPNG_FMT_PNG;
    const int flags = form_ == Form::kRgba8 || form_ == Form::kRgba16
                          ? SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE
                          : SPNG_DECODE_PROGRESSIVE;
    size_t size = 0;
    int error = spng_decoded_image_size(ctx_, format, &size);
    if (!error)
      error = spng_decode_image(ctx_, nullptr, 0, format, flags);
    if (error)
      return Fail(ReasonFor(error));
    const size_t width = static_cast<size_t>(layout().width);
    switch (form_) {
      case Form::kIndices:
        row_bytes_ = (width * static_cast<size_t>(layout().index_bits) + 7) / 8;
        break;
      case Form::kBytes:
        row_bytes_ = width * 3;
        break;
      case Form::kGrey16:
        row_bytes_ = width * 2;
        break;
      case Form::kRgba8:
        row_bytes_ = width * 4;
        break;
      case Form::kRgba16:
        row_bytes_ = width * 8;
        break;
    }
    // Rows as stored go out a block at a time; room for the scaler's word
    // loads past the end of the last.
    block_rows_ = static_cast<int32_t>(
        std::clamp<size_t>(kBlockBytes / row_bytes_, 1, kBlockRows));
    row_.reset(
        new (std::nothrow) unsigned char[row_bytes_ * block_rows_ + 8]());
    if (!row_)
      return Fail(kReasonNoMemory);
    return 1;
  }

  // Decodes one scanline into `out` (row_ unless told); `info` says which.
  // Sets `*done` when the picture's last scanline has been decoded, by this
  // call or before (then nothing is decoded).
  int DecodeScanline(spng_row_info* info, bool* done, unsigned char* out) {
    int error = spng_get_row_info(ctx_, info);
    if (error == SPNG_EOI) {
      *done = true;
      error = Finish();
      return error ? Fail(ReasonFor(error)) : 2;
    }
    if (!error) {
      error = spng_decode_row(ctx_, out, row_bytes_);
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

  // The levels of the row decoded last, into every `step`th column of
  // `levels` from `first`; libspng puts the pixels of a pass row of an
  // interlaced picture at their places in the row, and only those.
  void ToLevels(uint32_t* levels, int first, int step) const {
    const int32_t width = layout().width;
    const unsigned char* bytes = row_.get();
    switch (form_) {
      case Form::kIndices: {
        const int bits = layout().index_bits;
        const unsigned mask = (1u << bits) - 1;
        for (int32_t x = first; x < width; x += step) {
          const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
          levels[x] = index_levels_[bytes[bit >> 3] >>
                                        (8 - bits - static_cast<int>(bit & 7)) &
                                    mask];
        }
        break;
      }
      // The forms of whole bytes are worked out for every column: the
      // columns of other passes are not read.
      case Form::kBytes:
        RgbLevels(bytes, static_cast<size_t>(width), levels);
        break;
      case Form::kGrey16:
        Grey16Levels(bytes, static_cast<size_t>(width), levels);
        break;
      case Form::kRgba8:
        RgbaLevels(bytes, static_cast<size_t>(width), levels);
        break;
      case Form::kRgba16:
        for (int32_t x = first; x < width; x += step) {
          uint16_t p[4];
          std::memcpy(p, bytes + 8 * x, 8);
          levels[x] = CompositeLevel(p[0], p[1], p[2], p[3]);
        }
        break;
    }
  }

  // The next row into `out`; the picture ending before it is cut short.
  int DecodeRowInto(unsigned char* out) {
    spng_row_info info;
    bool done = false;
    const int decoded = DecodeScanline(&info, &done, out);
    return decoded == 2 ? Fail(kReasonCutShort) : decoded;
  }

  int DecodeRows(uint32_t* levels, int32_t* count) override {
    *count = 1;
    if (!DecodeRowInto(row_.get()))
      return 0;
    ToLevels(levels, 0, 1);
    return 1;
  }

  int DecodeFileRows(const unsigned char** row,
                     size_t* stride,
                     int32_t* count) override {
    const int32_t rows = std::min(*count, block_rows_);
    for (int32_t i = 0; i < rows; ++i) {
      if (!DecodeRowInto(row_.get() + row_bytes_ * static_cast<size_t>(i)))
        return 0;
    }
    *row = row_.get();
    *stride = row_bytes_;
    *count = rows;
    return 1;
  }

  int DecodePassRow(uint32_t* levels, int32_t wanted, PassRow* row) override {
    spng_row_info info;
    int error = spng_get_row_info(ctx_, &info);
    if (!error && info.pass == 6 &&
        info.row_num >= static_cast<uint32_t>(wanted)) {
      // The last pass is past the wanted rows: they are complete.
      row->done = true;
      return 1;
    }
    const int decoded = DecodeScanline(&info, &row->done, row_.get());
    if (decoded != 1)
      return decoded;
    if (info.pass < 0 || info.pass > 6 ||
        info.row_num >= static_cast<uint32_t>(layout().height))
      return Fail(kReasonDamagedPng);
    row->y = static_cast<int32_t>(info.row_num);
    row->count = 1;
    row->first = kPassFirstColumn[info.pass];
    row->step = kPassColumnStep[info.pass];
    ToLevels(levels, row->first, row->step);
    return 1;
  }

  BufferedInput file_;
  spng_ctx* ctx_ = nullptr;
  size_t row_bytes_ = 0;
  int32_t block_rows_ = 1;
  Form form_ = Form::kRgba16;
  uint32_t index_levels_[256] = {};
  std::unique_ptr<unsigned char[]> row_;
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
