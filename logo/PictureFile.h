#ifndef BRASSFINCH_LOGO_PICTURE_FILE_H_
#define BRASSFINCH_LOGO_PICTURE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Platform.h"
#include "logo/BmpHeader.h"
#include "logo/PictureRows.h"

namespace brassfinch {

class JobControl;

// Names in this room say what they hold by one prefix each: Bmp for the
// BMP format alone (BmpHeader, BmpStoredRows, BmpRunRows), Png and Gif for
// theirs, Picture for any picture, whatever its format (PictureFile,
// PictureFormat, PictureRows, PictureRowBatch).

// The picture formats a picture file can be opened as: one list for the
// core and for every system's decoders.
enum class PictureFormat { kBmp, kPng, kGif, kJpeg };

// A picture file, opened as one format and decoded as it is read: the row
// source that suits the file (stored bitmap rows, run-length coded rows,
// or the system's decoder for PNG and GIF) behind one set of operations.
class PictureFile {
 public:
  PictureFile();
  virtual ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // Opens a bitmap file and reads its headers. 1 when it is a bitmap that
  // can be decoded; 0 when it cannot be opened or is not one (see
  // ParseBmpHeader).
  int Open(Platform& platform, const char* path);
  // Opens the file as a picture of `format`. 0, with the reason told to
  // `control` where one is known, when it cannot be opened or decoded.
  int Open(Platform& platform,
           const char* path,
           PictureFormat format,
           JobControl* control);

  const PictureLayout& layout() const { return rows_->layout(); }
  // The same; for bitmaps, the palette as the headers give it.
  const PictureLayout& format() const { return rows_->layout(); }
  int32_t width() const { return layout().width; }
  int32_t height() const { return layout().height; }
  bool top_down() const { return layout().top_down; }
  // The distance between pixels in colour rows: 3 or 4.
  int pixel_bytes() const { return layout().pixel_bytes; }

  // See PictureRows::Shrink.
  int32_t Shrink(int32_t factor) { return rows_ ? rows_->Shrink(factor) : 1; }

  // Prepares to hand out the top `rows` rows of the picture in `form`,
  // each cut to its leftmost `columns` pixels, in the order of the file.
  // Both are clamped to the picture. 0 when the form is not offered or no
  // memory can be had.
  int Start(RowForm form, int32_t columns, int32_t rows);
  // Rows as colours (see RowForm::kColours).
  int StartRows(int32_t columns, int32_t rows) {
    return Start(RowForm::kColours, columns, rows);
  }
  // Whole rows as runs of palette indices, for run-length coded bitmaps.
  int StartRunRows(int32_t rows) { return Start(RowForm::kRuns, 0, rows); }
  // The next rows. 0 once all have been handed out, and when the file fails
  // or its pixel data is cut short; failed() tells these apart.
  int NextRows(PictureRowBatch* out);

  // 1 when the pixel data could not be read whole, or a user of the rows
  // gave up on them.
  int failed() const { return !rows_ || rows_->failed(); }
  void MarkFailed() {
    if (rows_)
      rows_->MarkFailed();
  }
  // The processors the platform that opened the file leaves the job (see
  // Platform::UsableProcessors); 0 when it could not tell.
  int processors() const { return processors_; }

  // See PictureRows::Band.
  std::unique_ptr<PictureRows> Band(int32_t first, int32_t count) {
    return rows_ ? rows_->Band(first, count) : nullptr;
  }

 private:
  int OpenBmp(std::unique_ptr<InputFile> file, JobControl* control);

  std::unique_ptr<PictureRows> rows_;
  int processors_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_PICTURE_FILE_H_
