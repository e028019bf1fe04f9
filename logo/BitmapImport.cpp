// Bitmap files as logos: the picture's size picks the logo's size and kind,
// then the picture is copied or stretched into the canvas and every colour
// reduced to black or background.

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/LogoCanvas.h"
#include "logo/PictureBands.h"
#include "logo/PictureFile.h"
#include "logo/PictureRendering.h"
#include "logo/PictureScaler.h"

namespace brassfinch {
namespace {

// Takes the next batch of rows, once the caller has heard how far the
// picture has come and has not asked to stop. A stop marks the picture
// failed, so that the drawing is thrown away like that of a damaged file.
int NextRowsUnlessStopped(PictureFile& picture,
                          JobControl* control,
                          PictureRowBatch* batch,
                          uint64_t* rows_seen) {
  if (control) {
    control->ReportProgress(*rows_seen,
                            static_cast<uint64_t>(picture.height()));
    if (control->StopRequested()) {
      control->SetReason(kReasonStopped);
      picture.MarkFailed();
      return 0;
    }
  }
  if (!picture.NextRows(batch))
    return 0;
  *rows_seen += static_cast<uint64_t>(
      batch->progress_rows >= 0 ? batch->progress_rows : batch->count);
  return 1;
}

// Levels of pixels kept at the logo's size before they are rendered: one
// exact sum a pixel, kMaxTargetWidth a row.
constexpr int32_t kGridWidth = PictureScaler::kMaxTargetWidth;
using LevelGrid = std::unique_ptr<uint64_t[]>;

LevelGrid NewGrid() {
  return LevelGrid(new (
      std::nothrow) uint64_t[kGridWidth * PictureScaler::kMaxTargetHeight]());
}

// Puts the rendered block `on` (width x height, top row first) into the
// surface with its top-left corner at (left, top), each pixel on or off.
void PutBlock(LogoCanvas& canvas,
              int32_t left,
              int32_t top,
              int32_t width,
              int32_t height,
              const unsigned char* on) {
  for (int32_t y = 0; y < height; ++y) {
    unsigned char* row = canvas.SurfaceRow(top + y);
    const unsigned char* from = on + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t at = left + x;
      const unsigned mask = 0x80u >> (at % 8);
      if (from[x])
        row[at / 8] = static_cast<unsigned char>(row[at / 8] | mask);
      else
        row[at / 8] = static_cast<unsigned char>(row[at / 8] & ~mask);
    }
  }
}

// Renders the block of `levels` and puts it into the surface at (left,
// top).
void RenderInto(LogoCanvas& canvas,
                const AveragedLevels& levels,
                const RenderSettings& settings,
                int32_t left,
                int32_t top) {
  unsigned char
      on[PictureScaler::kMaxTargetWidth * PictureScaler::kMaxTargetHeight];
  if (RenderLevels(levels, settings, on))
    PutBlock(canvas, left, top, levels.width, levels.height, on);
}

// Copies the picture's top-left corner, pixel for pixel, as far as the
// surface reaches, as levels; then renders the part inside the logo by the
// settings, and whatever lies outside it (kept in the surface, never
// written) by the canvas's own rule.
void CopyPicture(PictureFile& picture,
                 LogoCanvas& canvas,
                 const RenderSettings& settings,
                 JobControl* control) {
  const int32_t columns = std::min(picture.width(), LogoCanvas::kSurfaceWidth);
  const int32_t rows = std::min(picture.height(), LogoCanvas::kSurfaceHeight);
  const PictureLayout& layout = picture.layout();
  const RowForm form = layout.offers_levels     ? RowForm::kLevels
                       : layout.index_bits == 1 ? RowForm::kIndices
                                                : RowForm::kColours;
  LevelGrid grid = NewGrid();
  if (!grid) {
    picture.MarkFailed();
    return;
  }
  if (!picture.Start(form, columns, rows))
    return;
  const auto& palette = layout.palette;
  const uint64_t index_level[2] = {
      palette[0][0] + 2u * palette[0][1] + palette[0][2],
      palette[1][0] + 2u * palette[1][1] + palette[1][2]};
  const int step = picture.pixel_bytes();
  const int32_t direction = picture.top_down() ? 1 : -1;
  PictureRowBatch batch;
  uint64_t rows_seen = 0;
  while (NextRowsUnlessStopped(picture, control, &batch, &rows_seen)) {
    for (int32_t i = 0; i < batch.count; ++i) {
      const int32_t y = batch.y + direction * i;
      if (y < 0 || y >= rows)
        continue;
      uint64_t* out = grid.get() + static_cast<size_t>(y) * kGridWidth;
      if (form == RowForm::kLevels) {
        const uint32_t* row = batch.levels + batch.stride * i;
        // The pass rows of an interlaced picture hold some columns only.
        const int32_t by = std::max(batch.column_step, 1);
        for (int32_t x = batch.column_first; x < columns; x += by)
          out[x] = row[x];
        continue;
      }
      const unsigned char* row = batch.pixels + batch.stride * i;
      for (int32_t x = 0; x < columns; ++x) {
        if (form == RowForm::kIndices) {
          out[x] = index_level[row[x / 8] >> (7 - x % 8) & 1];
        } else {
          const unsigned char* p = row + step * x;
          out[x] = p[0] + 2u * p[1] + p[2];
        }
      }
    }
  }
  AveragedLevels levels;
  levels.sums = grid.get();
  levels.stride = kGridWidth;
  levels.width = columns;
  levels.height = rows;
  levels.divisor = form == RowForm::kLevels ? kLevelDarkBelow / kDarkBelow : 1;
  RenderInto(canvas, levels, RenderSettings(), 0, 0);
  levels.width = std::min(columns, canvas.logical_width());
  levels.height = std::min(rows, canvas.logical_height());
  if (levels.width > 0 && levels.height > 0)
    RenderInto(canvas, levels, settings, 0, 0);
}

// Scales the picture (the part the placement chooses) into the logo by the
// exact area average, then renders the averaged levels.
void StretchPicture(PictureFile& picture,
                    LogoCanvas& canvas,
                    const RenderSettings& settings,
                    JobControl* control) {
  const int32_t width =
      std::min(canvas.logical_width(), LogoCanvas::kSurfaceWidth);
  const int32_t height =
      std::min(canvas.logical_height(), LogoCanvas::kSurfaceHeight);
  if (width <= 0 || height <= 0)
    return;
  PlacedRectangle place = PlacePicture(settings.placement, picture.width(),
                                       picture.height(), width, height);
  // A picture of at least 8 times the logo's size both ways may be read
  // reduced by its decoder (JPEG's scaled transform) to no less than 4
  // times the part of the logo it covers: the average then comes from 16
  // or more reduced pixels each, as close to the full one as two decoders
  // are to each other.
  int32_t factor = 1;
  while (factor < 8 &&
         place.source_width / (2 * factor) >= 4 * place.target_width &&
         place.source_height / (2 * factor) >= 4 * place.target_height)
    factor *= 2;
  if (factor > 1 && picture.Shrink(factor) > 1)
    place = PlacePicture(settings.placement, picture.width(), picture.height(),
                         width, height);
  // Run-length coded rows go in as runs, so that the time taken follows
  // the file's data rather than the picture's size.
  const PictureLayout& layout = picture.layout();
  // Palette pictures go in as their indices, each index's colour reduced
  // to its level once; indices narrower than a byte only when the part
  // used starts on a byte.
  const bool whole_bytes =
      layout.index_bits >= 8 ||
      (layout.index_bits && place.source_x % (8 / layout.index_bits) == 0);
  // Sources of level rows may also offer the file's own indices or colours,
  // which sum faster; level rows only where they offer nothing narrower.
  const bool file_indices =
      whole_bytes && (!layout.offers_levels || layout.index_levels);
  const bool file_colours = !layout.offers_levels || layout.offers_colours;
  const RowForm form = layout.offers_runs ? RowForm::kRuns
                       : file_indices     ? RowForm::kIndices
                       : file_colours     ? RowForm::kColours
                                          : RowForm::kLevels;
  if (!picture.Start(form, picture.width(), picture.height()))
    return;
  StretchPart part;
  part.place = place;
  part.form = form;
  part.layout = &layout;
  PictureScaler scaler;
  if (!StartScaler(part, &scaler)) {
    picture.MarkFailed();
    return;
  }
  // Large stored bitmaps are read in bands over the processors the job may
  // run on.
  const int bits =
      form == RowForm::kIndices ? layout.index_bits : 8 * picture.pixel_bytes();
  const int threads =
      StretchThreads(static_cast<uint64_t>(place.source_height) *
                         static_cast<uint64_t>(picture.width()) *
                         static_cast<uint64_t>(bits) / 8,
                     picture.processors());
  const bool in_bands =
      threads > 1 && (form == RowForm::kIndices || form == RowForm::kColours) &&
      StretchInBands(picture, part, threads, control, &scaler);
  std::vector<PaletteRun> cut_runs;
  PictureRowBatch batch;
  uint64_t rows_seen = 0;
  while (!in_bands &&
         NextRowsUnlessStopped(picture, control, &batch, &rows_seen))
    AddBatch(part, batch, &scaler, &cut_runs);
  // Rows arrive in the file's order: bottom-up files give the bottom
  // target row first.
  const int32_t done = scaler.rows_done();
  if (done <= 0)
    return;
  AveragedLevels levels;
  levels.width = place.target_width;
  levels.height = done;
  levels.divisor = scaler.divisor();
  int32_t top = place.target_y;
  if (picture.top_down()) {
    levels.sums = scaler.sums();
    levels.stride = kGridWidth;
  } else {
    levels.sums = scaler.sums() + static_cast<size_t>(done - 1) * kGridWidth;
    levels.stride = -kGridWidth;
    top += place.target_height - done;
  }
  RenderInto(canvas, levels, settings, place.target_x, top);
}

}  // namespace

int LogoCanvas::LoadBitmapFile(Platform& platform,
                               const char* path,
                               int stretch,
                               OutputChoice choice,
                               JobControl* control) {
  return LoadPictureFile(platform, path, PictureFormat::kBmp, stretch, choice,
                         control);
}

int LogoCanvas::LoadPictureFile(Platform& platform,
                                const char* path,
                                PictureFormat format,
                                int stretch,
                                OutputChoice choice,
                                JobControl* control) {
  PictureFile picture;
  if (!picture.Open(platform, path, format, control))
    return 0;
  // Drawn aside, so that a file whose pixel data turns out to be damaged
  // leaves this canvas as it was.
  LogoCanvas drawn(*this);
  drawn.DrawBitmap(picture, stretch, choice, control);
  if (picture.failed())
    return 0;
  *this = drawn;
  return 1;
}

int LogoCanvas::DrawBitmap(PictureFile& picture,
                           int stretch,
                           OutputChoice choice,
                           JobControl* control) {
  Clear();
  ApplyOutputChoice(choice, picture.width(), picture.height());
  picture_rendered_ = true;
  picture_stretched_ = stretch != 0;
  if (stretch)
    StretchPicture(picture, *this, render_, control);
  else
    CopyPicture(picture, *this, render_, control);
  return 1;
}

}  // namespace brassfinch
