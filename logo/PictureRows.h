#ifndef BRASSFINCH_LOGO_PICTURE_ROWS_H_
#define BRASSFINCH_LOGO_PICTURE_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/JobReasons.h"
#include "base/Platform.h"

namespace brassfinch {

class JobControl;

// The widest and tallest picture accepted, in every format. Larger ones are
// refused before anything is allocated, as browser decoders do; it also
// keeps every size computed from them far from overflowing.
constexpr int32_t kMaxPictureSide = 65535;
inline constexpr const char* kReasonSideTooLong =
    TooLargeToRead<kMaxPictureSide, kUnitPixelsASide>();

// Levels of kLevels rows: a pixel is black when its level (or the exact
// average level of the pixels stretched into it) is below this, the
// two-colour rule of the canvas in 16-bit channels.
constexpr uint32_t kLevelDarkBelow = 306 * 257;

// One 16-bit channel value at 16-bit `alpha` over an 8-bit background
// channel, rounded to the nearest 16-bit value; the value itself when
// opaque.
inline uint32_t MixOverBackground(uint32_t value,
                                  uint32_t alpha,
                                  uint32_t background) {
  return (value * alpha + background * 257 * (65535 - alpha) + 32767) / 65535;
}

// The level of a 16-bit red, green, blue and alpha (65535 opaque) put over
// the canvas's background, red 0x66, green 0xCC, blue 0x66: each channel
// mixed by the alpha and rounded to the nearest 16-bit value.
inline uint32_t CompositeLevel(uint32_t red,
                               uint32_t green,
                               uint32_t blue,
                               uint32_t alpha) {
  if (alpha >= 65535)
    return red + 2 * green + blue;
  return MixOverBackground(red, alpha, 0x66) +
         2 * MixOverBackground(green, alpha, 0xCC) +
         MixOverBackground(blue, alpha, 0x66);
}

// The forms in which a row source can hand out its rows.
enum class RowForm {
  // Blue, green and red bytes, PictureLayout::pixel_bytes apart.
  kColours,
  // Palette indices as the file stores them, index_bits each, the leftmost
  // pixel in the top bits of its byte.
  kIndices,
  // Whole rows as runs of palette indices (see PaletteRun).
  kRuns,
  // One 32-bit level per pixel: red + 2 x green + blue in 16-bit channels,
  // the picture already put over the background wherever it is
  // transparent.
  kLevels,
};

// A stretch of a row given as runs: from where the run before it ends (or
// the row's start) up to `end`, exclusive. Its pixels take palette index
// `index[0]`, then `index[1]`, in turn; both are the same for a run of one
// colour.
struct PaletteRun {
  int32_t end = 0;
  unsigned char index[2] = {0, 0};
};

// Rows handed out by a row source.
struct PictureRowBatch {
  // The picture row of the first, the top row being 0.
  int32_t y = 0;
  // How many rows these are; they follow one another in the order the file
  // stores them (downwards for top-down pictures, upwards otherwise).
  int32_t count = 0;
  // The first row's bytes (colours or indices). Valid until the next call.
  const unsigned char* pixels = nullptr;
  // The first row's levels, for kLevels. Valid until the next call.
  const uint32_t* levels = nullptr;
  // Bytes (or levels) from one row to the next; 0 when all `count` rows
  // are equal.
  size_t stride = 0;
  // For kLevels: only columns [span_begin, span_end) may differ from
  // `outside_level`, which every other column of these rows holds (a frame
  // smaller than its picture).
  int32_t span_begin = 0;
  int32_t span_end = kMaxPictureSide;
  uint32_t outside_level = 0;
  // For kRuns, the rows as runs, covering the whole width; `pixels` is then
  // null. Valid until the next call.
  const PaletteRun* runs = nullptr;
  int32_t run_count = 0;
  // For the kLevels rows of an interlaced picture, which come in passes,
  // each batch at its own place `y`, downwards: 1 or more, and only the
  // columns column_first, column_first + column_step, ... of these rows
  // are given (the other columns belong to other passes). 0 for rows in
  // order.
  int32_t column_first = 0;
  int32_t column_step = 0;
  // How far these rows bring the picture, in rows' worth of its pixels;
  // -1 when that is `count`.
  int32_t progress_rows = -1;
};

// What a row source says of its picture before any row is read.
struct PictureLayout {
  int32_t width = 0;   // 1 to kMaxPictureSide
  int32_t height = 0;  // 1 to kMaxPictureSide
  // Whether rows arrive top row first.
  bool top_down = false;
  // The distance between pixels of kColours rows: 3 or 4.
  int pixel_bytes = 3;
  // Bits per palette index of kIndices rows (1, 2, 4 or 8); 16 for 16-bit
  // pixels as stored (little-endian), whose levels `word_levels` gives; 0
  // when kIndices rows are not offered.
  int index_bits = 0;
  // For 16-bit kIndices rows: red + 2 x green + blue, in 8-bit channels,
  // of every pixel value. Valid as long as the source.
  const uint16_t* word_levels = nullptr;
  // Whether kRuns and kLevels rows are offered; kColours are offered
  // whenever kLevels are not, and beside them when `offers_colours` says
  // so (a picture whose file holds them as they are).
  bool offers_runs = false;
  bool offers_levels = false;
  bool offers_colours = false;
  // For a source of kLevels rows that also offers kIndices rows (index_bits
  // of 1 to 8) at the file's own depth: the level of each index, as a
  // kLevels row would give it. Valid as long as the source.
  const uint32_t* index_levels = nullptr;
  // Blue, green, red of each palette index; unused indices are black.
  unsigned char palette[256][3] = {};
};

// The rows of one picture, decoded as they are read. A source hands out its
// rows once, in one form, from the top `rows` rows cut to their leftmost
// `columns` pixels; only a few rows' worth of memory is held whatever the
// picture's size, interlaced ones included.
class PictureRows {
 public:
  virtual ~PictureRows() = default;

  virtual const PictureLayout& layout() const = 0;

  // Asks, before Start, for the picture reduced by up to `factor` (2, 4 or
  // 8) where its decoder does that cheaply (JPEG's scaled transform);
  // returns the factor applied, 1 for none. layout() then gives the
  // reduced size.
  virtual int32_t Shrink(int32_t) { return 1; }

  // Prepares to hand out rows in `form`; `columns` and `rows` are clamped
  // to the picture. kRuns rows are always whole. 0 when the form is not
  // offered, when rows were started before, or when no memory can be had.
  virtual int Start(RowForm form, int32_t columns, int32_t rows) = 0;

  // The next rows. 0 once all have been handed out, and when the file fails
  // or its data is damaged; failed() tells these apart.
  virtual int NextRows(PictureRowBatch* out) = 0;

  // 1 when the rows could not be read whole, or a user of the rows gave up
  // on them.
  virtual int failed() const = 0;
  virtual void MarkFailed() = 0;

  // After Start: a source of its own for `count` of the rows Start chose,
  // from the `first` in the order they arrive, in the same form, read
  // through the same file; sources of one picture's bands may be read on
  // several threads at once, one each, while this one is not read. Null
  // where the rows cannot be read so (only stored bitmap rows, read whole
  // from a file that threads may read at once, can).
  virtual std::unique_ptr<PictureRows> Band(int32_t /*first*/,
                                            int32_t /*count*/) {
    return nullptr;
  }
};

// The picture formats a picture file is opened as (logo/PictureFile.h).
enum class PictureFormat;

// Opens `file` as a picture of `format`, PNG, GIF or JPEG, through the decoders
// of the system the program runs on, reading its header only. Null when
// the file is not such a picture or cannot be decoded; `control`, when
// given, then hears why. Each platform library defines it.
std::unique_ptr<PictureRows> OpenSystemPicture(PictureFormat format,
                                               std::unique_ptr<InputFile> file,
                                               JobControl* control);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_PICTURE_ROWS_H_
