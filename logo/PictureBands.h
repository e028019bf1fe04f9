#ifndef BRASSFINCH_LOGO_PICTURE_BANDS_H_
#define BRASSFINCH_LOGO_PICTURE_BANDS_H_

#include <cstdint>
#include <vector>

#include "logo/PictureFile.h"
#include "logo/PictureRendering.h"
#include "logo/PictureRows.h"
#include "logo/PictureScaler.h"

namespace brassfinch {

class JobControl;

// The part of a picture that a stretch averages, and how its rows go into
// the scaler.
struct StretchPart {
  // The picture's rectangle and the logo's, from PlacePicture.
  PlacedRectangle place;
  // The form the picture's rows were started in.
  RowForm form = RowForm::kColours;
  // The picture's layout (palette, tables), valid as long as the picture.
  const PictureLayout* layout = nullptr;
};

// Starts `scaler` for the part, with the levels of its form. 0 when no
// memory can be had.
int StartScaler(const StretchPart& part, PictureScaler* scaler);

// Adds the rows of `batch` that lie in the part into `scaler`, as their
// form gives them; `cut_runs` holds run rows cut to the part.
void AddBatch(const StretchPart& part,
              const PictureRowBatch& batch,
              PictureScaler* scaler,
              std::vector<PaletteRun>* cut_runs);

// The most threads a stretch is split over.
constexpr int kMaxStretchThreads = 8;

// The threads a stretch of `bytes` of rows is best split over: one for
// small pictures and in builds without threads, otherwise one for every
// few megabytes, as many as `processors` (those the process may run on;
// 0 when unknown: as many as the hardware runs at once), at most
// kMaxStretchThreads.
int StretchThreads(uint64_t bytes, int processors);

// Reads the part's rows from `picture` (started on whole rows) in
// `threads` bands, each through a source of its own (PictureRows::Band)
// on a thread of its own into a scaler of its own, and adds the bands'
// sums into `scaler` (started by StartScaler): exact integers, so the
// result is the same whatever the number of threads. The calling thread
// reads a band too, and between its blocks tells `control` how far all
// have come and stops them all when asked. 0, with nothing read, when
// the picture offers no bands; otherwise 1, the picture marked failed
// when a band could not be read whole or the job was stopped.
int StretchInBands(PictureFile& picture,
                   const StretchPart& part,
                   int threads,
                   JobControl* control,
                   PictureScaler* scaler);

}  // namespace brassfinch

#endif  // BRASSFINCH_LOGO_PICTURE_BANDS_H_
