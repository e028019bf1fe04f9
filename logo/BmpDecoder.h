#ifndef BRASSFINCH_LOGO_BMP_DECODER_H_
#define BRASSFINCH_LOGO_BMP_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Platform.h"
#include "logo/BmpHeader.h"

namespace brassfinch {

// Rows handed out by BitmapPicture::NextRows.
struct BitmapRows {
  // The picture row of the first, the top row being 0.
  int32_t y = 0;
  // How many rows these are; they follow one another in the order the file
  // stores them (downwards for top-down files, upwards otherwise).
  int32_t count = 0;
  // The first row's pixels, BitmapPicture::pixel_bytes() apart: blue,
  // green and red in the first three bytes of each. Valid until the next
  // call.
  const unsigned char* pixels = nullptr;
  // Bytes from one row to the next; 0 when all `count` rows are equal.
  size_t stride = 0;
  // For rows started with StartRunRows, the rows as runs, covering the
  // whole width; `pixels` is then null. Valid until the next call.
  const PaletteRun* runs = nullptr;
  int32_t run_count = 0;
};

// A bitmap file decoded as it is read. Only the headers and a few rows'
// worth of bytes are ever held, whatever the size of the picture: rows are
// decoded block by block and handed out at once, and rows or columns that
// are not asked for are skipped (uncompressed files) or decoded and
// dropped (run-length coded ones).
class BitmapPicture {
 public:
  BitmapPicture();
  virtual ~BitmapPicture();
  BitmapPicture(const BitmapPicture&) = delete;
  BitmapPicture& operator=(const BitmapPicture&) = delete;

  // Opens the file and reads its headers. 1 when it is a bitmap that can be
  // decoded; 0 when it cannot be opened or is not one (see ParseBmpHeader).
  int Open(Platform& platform, const char* path);

  const BmpFormat& format() const { return format_; }
  int32_t width() const { return format_.width; }
  int32_t height() const { return format_.height; }
  bool top_down() const { return format_.top_down; }
  // The distance between pixels in the rows handed out: 3 or 4.
  int pixel_bytes() const { return pixel_bytes_; }

  // Prepares to hand out the top `rows` rows of the picture, each cut to its
  // leftmost `columns` pixels, in the order of the file. Both are clamped
  // to the picture. 0 when no memory can be had.
  int StartRows(int32_t columns, int32_t rows);
  // The same for an uncompressed picture of one bit per pixel, whose rows
  // are then handed out as stored: eight pixels a byte, the leftmost in the
  // top bit, each bit an index into the palette. 0 for any other picture.
  int StartPackedRows(int32_t columns, int32_t rows);
  // The same for a run-length coded picture, whose rows are then handed
  // out whole as runs of palette indices, so that their cost follows the
  // coded data rather than the width. 0 for any other picture.
  int StartRunRows(int32_t rows);
  // The next rows. 0 once all have been handed out, and when the file fails
  // or its pixel data is cut short; failed() tells these apart.
  int NextRows(BitmapRows* out);

  // 1 when the pixel data could not be read whole, or a user of the rows
  // gave up on them.
  int failed() const { return failed_; }
  void MarkFailed() { failed_ = 1; }

 private:
  int Fail();
  int NextStoredRow(BitmapRows* out);
  int NextCodedRows(BitmapRows* out);
  int ReadBlock();
  int DecodeCodedRow(bool ahead, bool keep);
  int DecodeRuns(PaletteRun* runs, int32_t* count, bool keep);
  void EndCodedRow(int64_t blank_rows);
  void HandOutCoded(BitmapRows* out, int64_t row, int32_t count);
  // The next byte of coded data; 0 at the end of the file. Called for
  // every byte, so the common case stays inline.
  int NextByte(unsigned* out) {
    if (stream_pos_ == stream_end_ && !ReadStreamBlock())
      return 0;
    *out = input_[stream_pos_++];
    return 1;
  }
  int ReadStreamBlock();
  const unsigned char* Convert(const unsigned char* raw);
  void ExpandIndices(const unsigned char* indices, int32_t count);

  std::unique_ptr<InputFile> file_;
  BmpFormat format_;
  int pixel_bytes_ = 3;
  // Whether rows are handed out as the file stores them.
  bool as_stored_ = false;
  int failed_ = 0;
  bool started_ = false;

  int32_t columns_ = 0;
  int32_t rows_ = 0;
  // Rows handed out so far (stored rows), or decoded so far (coded rows).
  int32_t next_ = 0;

  // Uncompressed rows: whole rows read block by block, or only the wanted
  // part of each row, sought one at a time.
  bool whole_rows_ = false;
  int64_t first_stored_row_ = 0;
  uint64_t wanted_bytes_ = 0;
  int32_t block_rows_ = 0;
  int32_t block_count_ = 0;
  int32_t block_next_ = 0;
  std::unique_ptr<unsigned char[]> input_;
  size_t input_size_ = 0;

  // Converted pixels, and the masked channels' scaling to 0 to 255.
  std::unique_ptr<unsigned char[]> pixels_;
  int mask_shift_[3] = {0, 0, 0};
  int mask_bits_[3] = {0, 0, 0};
  // Filled in Open for masked pictures only, for every value a mask can
  // give (each mask is one run of bits); left unset otherwise, as it is
  // large and a picture is opened for every bitmap dropped.
  unsigned char mask_scale_[3][4096];

  // Run-length coded rows, as runs (at most one a column) and, unless they
  // are handed out as runs, as indices.
  bool as_runs_ = false;
  std::unique_ptr<PaletteRun[]> runs_;
  int32_t run_count_ = 0;
  std::unique_ptr<unsigned char[]> indices_;
  // A row decoded ahead, to see whether it equals the one before it.
  std::unique_ptr<PaletteRun[]> ahead_runs_;
  int32_t ahead_run_count_ = 0;
  std::unique_ptr<unsigned char[]> ahead_;
  bool have_ahead_ = false;
  int64_t ahead_row_ = 0;
  bool ahead_failed_ = false;
  size_t stream_pos_ = 0;
  size_t stream_end_ = 0;
  int32_t carry_x_ = 0;
  int64_t blank_first_ = 0;
  int64_t blank_count_ = 0;
  bool finished_ = false;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_BMP_DECODER_H_
