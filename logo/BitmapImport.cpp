// Bitmap files as logos: the picture's size picks the logo's size and kind,
// then the picture is copied or stretched into the canvas and every colour
// reduced to black or background.

#include <algorithm>

#include "base/JobControl.h"
#include "logo/BitmapScaler.h"
#include "logo/BmpDecoder.h"
#include "logo/LogoCanvas.h"

namespace brassfinch {
namespace {

// Sets the bits of the first `count` pixels of a cleared surface row that
// `dark(x)` says are black, a byte at a time.
template <typename Dark>
void PackRow(unsigned char* packed, int32_t count, Dark&& dark) {
  for (int32_t x0 = 0; x0 < count; x0 += 8) {
    unsigned bits = 0;
    const int32_t end = std::min(x0 + 8, count);
    for (int32_t x = x0; x < end; ++x)
      bits |= static_cast<unsigned>(dark(x)) << (7 - (x - x0));
    packed[x0 / 8] |= static_cast<unsigned char>(bits);
  }
}

// Takes the next batch of rows, once the caller has heard how far the
// picture has come and has not asked to stop. A stop marks the picture
// failed, so that the drawing is thrown away like that of a damaged file.
int NextRowsUnlessStopped(BitmapPicture& picture,
                          JobControl* control,
                          BitmapRows* batch,
                          uint64_t* rows_seen) {
  if (control) {
    control->ReportProgress(*rows_seen,
                            static_cast<uint64_t>(picture.height()));
    if (control->StopRequested()) {
      control->SetReason("stopped before the end");
      picture.MarkFailed();
      return 0;
    }
  }
  if (!picture.NextRows(batch))
    return 0;
  *rows_seen += static_cast<uint64_t>(batch->count);
  return 1;
}

// Hands each row of the picture that lands on the surface (its batch and
// its place in the batch), with its surface row, to `copy`, until the
// picture's rows run out.
template <typename Copy>
void ForEachSurfaceRow(BitmapPicture& picture,
                       LogoCanvas& canvas,
                       JobControl* control,
                       Copy&& copy) {
  const int32_t direction = picture.top_down() ? 1 : -1;
  BitmapRows batch;
  uint64_t rows_seen = 0;
  while (NextRowsUnlessStopped(picture, control, &batch, &rows_seen)) {
    for (int32_t i = 0; i < batch.count; ++i) {
      const int32_t y = batch.y + direction * i;
      if (y < 0 || y >= LogoCanvas::kSurfaceHeight)
        continue;
      copy(batch, i, canvas.SurfaceRow(y));
    }
  }
}

// Copies a picture of one bit per pixel a byte at a time: a byte of a row
// holds the same eight pixels as the surface byte, and each of the two
// palette colours is black or background as a whole.
void CopyOneBitPicture(BitmapPicture& picture,
                       LogoCanvas& canvas,
                       JobControl* control,
                       int32_t columns,
                       int32_t rows) {
  if (!picture.Start(RowForm::kIndices, columns, rows))
    return;
  const auto& palette = picture.layout().palette;
  const unsigned dark0 =
      IsDark(palette[0][0], palette[0][1], palette[0][2]) ? 0xFFu : 0u;
  const unsigned dark1 =
      IsDark(palette[1][0], palette[1][1], palette[1][2]) ? 0xFFu : 0u;
  const int32_t bytes = LogoCanvas::RowBytes(columns);
  // Bits past the last column of the last byte stay background.
  const unsigned last_mask = 0xFFu << (8 * bytes - columns) & 0xFFu;
  ForEachSurfaceRow(
      picture, canvas, control,
      [&](const BitmapRows& batch, int32_t i, unsigned char* packed) {
        const unsigned char* row = batch.pixels + batch.stride * i;
        for (int32_t b = 0; b < bytes; ++b) {
          unsigned bits = (row[b] & dark1) | (~row[b] & dark0);
          if (b == bytes - 1)
            bits &= last_mask;
          packed[b] |= static_cast<unsigned char>(bits);
        }
      });
}

// Copies the picture's top-left corner, pixel for pixel, as far as the
// surface reaches.
void CopyPicture(BitmapPicture& picture,
                 LogoCanvas& canvas,
                 JobControl* control) {
  const int32_t columns = std::min(picture.width(), LogoCanvas::kSurfaceWidth);
  const int32_t rows = std::min(picture.height(), LogoCanvas::kSurfaceHeight);
  if (picture.layout().index_bits == 1) {
    CopyOneBitPicture(picture, canvas, control, columns, rows);
    return;
  }
  if (picture.layout().offers_levels) {
    if (!picture.Start(RowForm::kLevels, columns, rows))
      return;
    ForEachSurfaceRow(
        picture, canvas, control,
        [&](const BitmapRows& batch, int32_t i, unsigned char* packed) {
          const uint32_t* row = batch.levels + batch.stride * i;
          PackRow(packed, columns,
                  [row](int32_t x) { return row[x] < kLevelDarkBelow; });
        });
    return;
  }
  if (!picture.StartRows(columns, rows))
    return;
  const int step = picture.pixel_bytes();
  ForEachSurfaceRow(
      picture, canvas, control,
      [&](const BitmapRows& batch, int32_t i, unsigned char* packed) {
        const unsigned char* row = batch.pixels + batch.stride * i;
        PackRow(packed, columns, [row, step](int32_t x) {
          const unsigned char* p = row + step * x;
          return IsDark(p[0], p[1], p[2]);
        });
      });
}

// Scales the whole picture to the logical size.
void StretchPicture(BitmapPicture& picture,
                    LogoCanvas& canvas,
                    JobControl* control) {
  const int32_t width =
      std::min(canvas.logical_width(), LogoCanvas::kSurfaceWidth);
  const int32_t height =
      std::min(canvas.logical_height(), LogoCanvas::kSurfaceHeight);
  if (width <= 0 || height <= 0)
    return;
  // Run-length coded rows go in as runs, so that the time taken follows
  // the file's data rather than the picture's size.
  const PictureLayout& layout = picture.layout();
  // Palette pictures go in as their indices, each index's colour reduced
  // to its level once.
  const RowForm form = layout.offers_runs     ? RowForm::kRuns
                       : layout.offers_levels ? RowForm::kLevels
                       : layout.index_bits    ? RowForm::kIndices
                                              : RowForm::kColours;
  if (!picture.Start(form, picture.width(), picture.height()))
    return;
  BitmapScaler scaler;
  if (!scaler.Start(picture.width(), picture.height(), width, height,
                    picture.pixel_bytes())) {
    picture.MarkFailed();
    return;
  }
  scaler.SetPalette(layout.palette);
  scaler.SetWordLevels(layout.word_levels);
  if (form == RowForm::kLevels)
    scaler.UseLevels();
  BitmapRows batch;
  uint64_t rows_seen = 0;
  while (NextRowsUnlessStopped(picture, control, &batch, &rows_seen)) {
    if (batch.runs)
      scaler.AddRunRows(batch.runs, batch.run_count, batch.count);
    else if (batch.levels)
      scaler.AddLevelRows(batch.levels, batch.stride, batch.count,
                          batch.span_begin, batch.span_end,
                          batch.outside_level);
    else if (form == RowForm::kIndices)
      scaler.AddIndexRows(batch.pixels, batch.stride, batch.count,
                          layout.index_bits);
    else
      scaler.AddRows(batch.pixels, batch.stride, batch.count);
  }
  // Rows arrive in the file's order: bottom-up files give the bottom
  // target row first.
  for (int32_t row = 0; row < scaler.rows_done(); ++row) {
    const int32_t y = picture.top_down() ? row : height - 1 - row;
    PackRow(canvas.SurfaceRow(y), width,
            [&scaler, row](int32_t x) { return scaler.Dark(x, row); });
  }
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
  BitmapPicture picture;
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

int LogoCanvas::DrawBitmap(BitmapPicture& picture,
                           int stretch,
                           OutputChoice choice,
                           JobControl* control) {
  Clear();
  ApplyOutputChoice(choice, picture.width(), picture.height());
  if (stretch)
    StretchPicture(picture, *this, control);
  else
    CopyPicture(picture, *this, control);
  return 1;
}

int LogoCanvas::RejectJpegFile(Platform& platform,
                               const char*,
                               int,
                               OutputChoice) {
  platform.Beep();
  return 0;
}

}  // namespace brassfinch
