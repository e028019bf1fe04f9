// JPEG pictures through libjpeg-turbo: baseline and progressive, grey,
// colour, CMYK and YCCK (Adobe's inverted inks), decoded a band of rows at
// a time into blue, green and red, reduced by the scaled transform when
// asked, and turned upright by their Exif orientation. Damaged data is
// refused, never drawn: every warning of the decoder about the data stops
// the picture.

// libjpeg's header needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/ExifOrientation.h"
#include "logo/OrientedRows.h"
#include "platform/posix/PosixPictures.h"

namespace brassfinch {
namespace {

// Bytes read from the file at a time.
constexpr size_t kReadBytes = 64 * 1024;
// What the decoder may hold (a progressive picture's coefficients); larger
// pictures of that kind are refused.
constexpr long kMaxDecoderMemory = 192L * 1024 * 1024;
constexpr int32_t kMaxBandRows = 16;

const unsigned char kFakeEnd[2] = {0xFF, JPEG_EOI};

// Where libjpeg's errors go: back to the call that was running, through
// the jump buffer, with the reason kept.
struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  const char* reason;
};

const char* ReasonFor(int code) {
  switch (code) {
    case JERR_NO_SOI:
      return kReasonNotJpeg;
    case JERR_INPUT_EOF:
    case JWRN_JPEG_EOF:
      return kReasonCutShort;
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_TFILE_CREATE:
      return kReasonNoMemory;
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
      return kReasonSideTooLong;
    case JERR_EMPTY_IMAGE:
      return kReasonEmptyPicture;
    case JERR_BAD_PRECISION:
    case JERR_NO_ARITH_TABLE:
    case JERR_NOT_COMPILED:
      return kReasonJpegKind;
    default:
      return kReasonDamagedJpeg;
  }
}

[[noreturn]] void ExitOnError(j_common_ptr info) {
  auto* exit = reinterpret_cast<ErrorExit*>(info->err);
  if (!exit->reason)
    exit->reason = ReasonFor(info->err->msg_code);
  std::longjmp(exit->jump, 1);
}

// Warnings about the data refuse the picture; bytes between markers, which
// many cameras leave, and traces do not.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0 || info->err->msg_code == JWRN_EXTRANEOUS_DATA)
    return;
  ExitOnError(info);
}

void NoOutput(j_common_ptr) {}

class JpegStoredRows;

// libjpeg's source with the rows it fills.
struct Source {
  jpeg_source_mgr manager;
  JpegStoredRows* owner;
};

class JpegStoredRows : public StoredColourRows {
 public:
  explicit JpegStoredRows(std::unique_ptr<InputFile> file)
      : file_(std::move(file)) {
    std::memset(&info_, 0, sizeof(info_));
    std::memset(&error_, 0, sizeof(error_));
    std::memset(&source_, 0, sizeof(source_));
    source_.owner = this;
  }
  ~JpegStoredRows() override {
    if (created_)
      jpeg_destroy_decompress(&info_);
  }

  // Reads the headers; 0 with reason() when the file is refused. Sets the
  // orientation its Exif block gives.
  int Open(int* orientation) {
    buffer_.reset(new (std::nothrow) unsigned char[kReadBytes]);
    if (!buffer_) {
      error_.reason = kReasonNoMemory;
      return 0;
    }
    info_.err = jpeg_std_error(&error_.manager);
    error_.manager.error_exit = ExitOnError;
    error_.manager.emit_message = OnMessage;
    error_.manager.output_message = NoOutput;
    if (setjmp(error_.jump))
      return 0;
    jpeg_create_decompress(&info_);
    created_ = true;
    info_.mem->max_memory_to_use = kMaxDecoderMemory;
    source_.manager.init_source = [](j_decompress_ptr) {};
    source_.manager.fill_input_buffer = Fill;
    source_.manager.skip_input_data = Skip;
    source_.manager.resync_to_restart = jpeg_resync_to_restart;
    source_.manager.term_source = [](j_decompress_ptr) {};
    info_.src = &source_.manager;
    jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info_, TRUE);
    if (info_.image_width < 1 || info_.image_height < 1) {
      error_.reason = kReasonEmptyPicture;
      return 0;
    }
    if (info_.image_width > static_cast<JDIMENSION>(kMaxPictureSide) ||
        info_.image_height > static_cast<JDIMENSION>(kMaxPictureSide)) {
      error_.reason = kReasonSideTooLong;
      return 0;
    }
    inks_ = info_.jpeg_color_space == JCS_CMYK ||
            info_.jpeg_color_space == JCS_YCCK;
    if (inks_ && info_.num_components != 4) {
      error_.reason = kReasonDamagedJpeg;
      return 0;
    }
    info_.out_color_space = inks_ ? JCS_CMYK : JCS_EXT_BGR;
    // The first Exif block says; other APP1 blocks (XMP) are passed over.
    *orientation = 1;
    for (jpeg_saved_marker_ptr m = info_.marker_list; m; m = m->next) {
      if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
          std::memcmp(m->data, "Exif\0\0", 6) == 0) {
        *orientation = ExifOrientation(m->data, m->data_length);
        break;
      }
    }
    jpeg_calc_output_dimensions(&info_);
    return 1;
  }

  int32_t width() const override {
    return static_cast<int32_t>(info_.output_width);
  }
  int32_t height() const override {
    return static_cast<int32_t>(info_.output_height);
  }
  const char* reason() const override { return error_.reason; }

  int32_t Shrink(int32_t factor) override {
    const int32_t applied = factor >= 8   ? 8
                            : factor >= 4 ? 4
                            : factor >= 2 ? 2
                                          : 1;
    if (setjmp(error_.jump))
      return 1;
    info_.scale_num = 1;
    info_.scale_denom = static_cast<unsigned>(applied);
    jpeg_calc_output_dimensions(&info_);
    return applied;
  }

  int Begin() override {
    if (setjmp(error_.jump))
      return 0;
    jpeg_start_decompress(&info_);
    if (inks_) {
      inks_row_.reset(
          new (std::nothrow) unsigned char[static_cast<size_t>(width()) * 4 *
                                           kMaxBandRows]);
      if (!inks_row_) {
        error_.reason = kReasonNoMemory;
        return 0;
      }
    }
    return 1;
  }

  int ReadRows(unsigned char* out,
               size_t stride,
               int32_t most,
               int32_t* count) override {
    most = std::clamp(most, 1, kMaxBandRows);
    JSAMPROW rows[kMaxBandRows];
    const size_t inks_stride = static_cast<size_t>(width()) * 4;
    for (int32_t i = 0; i < most; ++i)
      rows[i] = inks_ ? inks_row_.get() + inks_stride * i : out + stride * i;
    if (setjmp(error_.jump))
      return 0;
    const JDIMENSION read =
        jpeg_read_scanlines(&info_, rows, static_cast<JDIMENSION>(most));
    if (read == 0) {
      error_.reason = kReasonDamagedJpeg;
      return 0;
    }
    *count = static_cast<int32_t>(read);
    if (inks_) {
      for (int32_t i = 0; i < *count; ++i)
        InksToColours(rows[i], out + stride * i);
    }
    return 1;
  }

  int Finish() override {
    if (setjmp(error_.jump))
      return 0;
    // A file that ends after its last picture data, before its end
    // marker, is taken as it is.
    finishing_ = true;
    jpeg_finish_decompress(&info_);
    return 1;
  }

 private:
  static JpegStoredRows* Of(j_decompress_ptr info) {
    return reinterpret_cast<Source*>(info->src)->owner;
  }

  static boolean Fill(j_decompress_ptr info) {
    JpegStoredRows* self = Of(info);
    const size_t got = self->file_->Read(self->buffer_.get(), kReadBytes);
    if (got == 0) {
      if (!self->finishing_) {
        self->error_.reason = kReasonCutShort;
        ERREXIT(info, JERR_INPUT_EOF);
      }
      info->src->next_input_byte = kFakeEnd;
      info->src->bytes_in_buffer = sizeof(kFakeEnd);
      return TRUE;
    }
    info->src->next_input_byte = self->buffer_.get();
    info->src->bytes_in_buffer = got;
    return TRUE;
  }

  static void Skip(j_decompress_ptr info, long count) {
    if (count <= 0)
      return;
    jpeg_source_mgr* source = info->src;
    size_t left = static_cast<size_t>(count);
    while (left > source->bytes_in_buffer) {
      left -= source->bytes_in_buffer;
      source->bytes_in_buffer = 0;
      Fill(info);
    }
    source->next_input_byte += left;
    source->bytes_in_buffer -= left;
  }

  // Inks to colours: Adobe's files store each ink inverted (255 for none),
  // so a colour is the product of the stored ink and the stored black;
  // files without Adobe's marker store the inks as they are.
  void InksToColours(const unsigned char* inks, unsigned char* out) const {
    const bool inverted = info_.saw_Adobe_marker;
    auto product = [](unsigned a, unsigned b) {
      const unsigned t = a * b + 128;
      return static_cast<unsigned char>((t + (t >> 8)) >> 8);
    };
    for (int32_t x = 0; x < width(); ++x) {
      const unsigned char* p = inks + 4 * x;
      const unsigned k = inverted ? p[3] : 255u - p[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned ink = inverted ? p[c] : 255u - p[c];
        // Cyan, magenta, yellow give red, green, blue; blue goes first.
        out[3 * x + 2 - c] = product(ink, k);
      }
    }
  }

  std::unique_ptr<InputFile> file_;
  jpeg_decompress_struct info_;
  ErrorExit error_;
  Source source_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::unique_ptr<unsigned char[]> inks_row_;
  bool created_ = false;
  bool inks_ = false;
  bool finishing_ = false;
};

}  // namespace

std::unique_ptr<PictureRows> OpenJpegRows(std::unique_ptr<InputFile> file,
                                          JobControl* control) {
  std::unique_ptr<JpegStoredRows> stored(new (std::nothrow)
                                             JpegStoredRows(std::move(file)));
  if (!stored) {
    if (control)
      control->SetReason(kReasonNoMemory);
    return nullptr;
  }
  int orientation = 1;
  if (!stored->Open(&orientation)) {
    if (control)
      control->SetReason(stored->reason() ? stored->reason()
                                          : kReasonDamagedJpeg);
    return nullptr;
  }
  std::unique_ptr<OrientedRows> rows(
      new (std::nothrow) OrientedRows(std::move(stored), orientation, control));
  if (!rows && control)
    control->SetReason(kReasonNoMemory);
  return rows;
}

}  // namespace brassfinch
