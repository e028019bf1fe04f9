#ifndef BRASSFINCH_LOGO_ORIENTED_ROWS_H_
#define BRASSFINCH_LOGO_ORIENTED_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "logo/PictureRows.h"

namespace brassfinch {

class JobControl;

// A picture's rows as its file stores them, top row first, decoded by a
// system decoder into blue, green and red bytes, 3 a pixel.
class StoredColourRows {
 public:
  virtual ~StoredColourRows() = default;

  // The stored size; after Shrink, the reduced one.
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  // Asks, before Begin, for the picture reduced by up to `factor` (2, 4 or
  // 8) where the decoder does that cheaply; returns the factor applied, 1
  // for none.
  virtual int32_t Shrink(int32_t factor) = 0;
  // Prepares to decode; 0 when the file fails.
  virtual int Begin() = 0;
  // Decodes the next rows, at most `most`, into `out`, `stride` bytes
  // apart, and says how many in `*count` (at least one). 0 when the file
  // fails.
  virtual int ReadRows(unsigned char* out,
                       size_t stride,
                       int32_t most,
                       int32_t* count) = 0;
  // After the last row: 0 when the rest of the file is damaged.
  virtual int Finish() = 0;
  // Why the file failed, in words with static lifetime; null when unknown.
  virtual const char* reason() const = 0;
};

// The rows of a stored picture turned upright by its orientation (1 to 8,
// as Exif numbers them): mirrored rows are reversed, pictures stored upside
// down hand out their rows bottom row first, and pictures stored on their
// side are gathered (only the rows and columns wanted) before their rows
// are handed out. Rows come as colours (RowForm::kColours), 3 bytes a
// pixel.
class OrientedRows : public PictureRows {
 public:
  // The wanted part of a picture stored on its side is held whole: beyond
  // this many pixels it is refused.
  static constexpr uint64_t kMaxGatheredPixels = 4 * 1024 * 1024;

  OrientedRows(std::unique_ptr<StoredColourRows> stored,
               int orientation,
               JobControl* control);
  ~OrientedRows() override;

  const PictureLayout& layout() const override { return layout_; }
  int32_t Shrink(int32_t factor) override;
  int Start(RowForm form, int32_t columns, int32_t rows) override;
  int NextRows(PictureRowBatch* out) override;
  int failed() const override { return failed_; }
  void MarkFailed() override { failed_ = 1; }

 private:
  void SetLayoutSize();
  int Fail(const char* reason);
  int ReadBand(int32_t* count);
  void Gather(int32_t count);

  std::unique_ptr<StoredColourRows> stored_;
  int orientation_;
  JobControl* control_;
  PictureLayout layout_;
  int failed_ = 0;
  bool started_ = false;
  bool finished_ = false;
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  // Stored rows decoded so far.
  int32_t next_ = 0;
  size_t band_stride_ = 0;
  std::unique_ptr<unsigned char[]> band_;
  // For pictures on their side: the wanted rows_ x columns_ of the upright
  // picture.
  std::unique_ptr<unsigned char[]> gathered_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_ORIENTED_ROWS_H_
