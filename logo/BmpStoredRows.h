#ifndef BRASSFINCH_LOGO_BMP_STORED_ROWS_H_
#define BRASSFINCH_LOGO_BMP_STORED_ROWS_H_

#include <memory>

#include "logo/BmpHeader.h"
#include "logo/PictureRows.h"

namespace brassfinch {

// The rows of an uncompressed bitmap: palette indices, 24-bit colours or
// masked 16- and 32-bit pixels. Rows are read in large blocks when they are
// wanted whole, and only their wanted part, sought row by row, otherwise.
class BmpStoredRows : public PictureRows {
 public:
  // `file` is the open bitmap whose headers gave `format`.
  BmpStoredRows(std::unique_ptr<InputFile> file, const BmpFormat& format);
  ~BmpStoredRows() override;

  const PictureLayout& layout() const override { return layout_; }
  int Start(RowForm form, int32_t columns, int32_t rows) override;
  int NextRows(PictureRowBatch* out) override;
  int failed() const override { return failed_; }
  void MarkFailed() override { failed_ = 1; }
  // Offered for whole rows used as stored (indices, 24-bit colours and
  // 32-bit ones in that order), read with ReadAt.
  std::unique_ptr<PictureRows> Band(int32_t first, int32_t count) override;

 private:
  // A band of `whole`'s rows, reading its file.
  BmpStoredRows(const BmpStoredRows& whole, int32_t first, int32_t count);
  int Fail();
  int ReadBlock();
  const unsigned char* Convert(const unsigned char* raw);

  // The file, owned by the whole picture's rows and shared by its bands.
  std::unique_ptr<InputFile> owned_file_;
  InputFile* file_;
  BmpFormat format_;
  PictureLayout layout_;
  // Whether rows are handed out as the file stores them.
  bool as_stored_ = false;
  int failed_ = 0;
  bool started_ = false;

  int32_t columns_ = 0;
  int32_t rows_ = 0;
  int32_t next_ = 0;
  // Whole rows read block by block, or only the wanted part of each row.
  bool whole_rows_ = false;
  int64_t first_stored_row_ = 0;
  int32_t block_rows_ = 0;
  int32_t block_count_ = 0;
  int32_t block_next_ = 0;
  std::unique_ptr<unsigned char[]> input_;
  size_t input_size_ = 0;

  // Converted pixels, and the masked channels' scaling to 0 to 255.
  std::unique_ptr<unsigned char[]> pixels_;
  int mask_shift_[3] = {0, 0, 0};
  int mask_bits_[3] = {0, 0, 0};
  // Filled for masked pictures only, for every value a mask can give.
  std::unique_ptr<unsigned char[]> mask_scale_;
  // 16-bit pictures: the level of every pixel value, for scaling.
  std::unique_ptr<uint16_t[]> word_levels_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_BMP_STORED_ROWS_H_
