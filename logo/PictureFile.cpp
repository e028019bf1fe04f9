/*
 * Opens a picture file as the format the caller names and passes row requests on to one source
 * chosen for it. Bitmaps have their header parsed here to pick between run-length and stored rows;
 * the other formats go to OpenSystemPicture. A successful Open must come before Start, and Start
 * before NextRows.
 */
#include "logo/PictureFile.h"

#include <new>
#include <utility>

#include "base/JobControl.h"
#include "logo/BmpRunRows.h"
#include "logo/BmpStoredRows.h"

namespace brassfinch {

PictureFile::PictureFile() = default;
PictureFile::~PictureFile() = default;

int PictureFile::Open(Platform& platform, const char* path) {
  return Open(platform, path, PictureFormat::kBmp, nullptr);
}

int PictureFile::Open(Platform& platform,
                      const char* path,
                      PictureFormat format,
                      JobControl* control) {
  // Dropped first, so a failed reopening leaves no source: Start and NextRows then give 0,
  // failed() gives 1, and layout() must not be called.
  rows_.reset();
  processors_ = platform.UsableProcessors();
  std::unique_ptr<InputFile> file = platform.OpenForReading(path);
  if (!file)
    return 0;
  switch (format) {
    case PictureFormat::kBmp:
      return OpenBmp(std::move(file), control);
    case PictureFormat::kPng:
      rows_ = OpenSystemPicture(PictureFormat::kPng, std::move(file), control);
      break;
    case PictureFormat::kGif:
      rows_ = OpenSystemPicture(PictureFormat::kGif, std::move(file), control);
      break;
    case PictureFormat::kJpeg:
      rows_ = OpenSystemPicture(PictureFormat::kJpeg, std::move(file), control);
      break;
  }
  return rows_ != nullptr;
}

int PictureFile::OpenBmp(std::unique_ptr<InputFile> file, JobControl* control) {
  unsigned char head[kBmpHeadBytes];
  const size_t count = file->Read(head, sizeof(head));
  BmpFormat format;
  const char* reason = nullptr;
  if (!ParseBmpHeader(head, count, file->Size(), &format, &reason)) {
    // `reason` stays null unless the parser sets it, and the two-argument Open passes no control,
    // so both are checked.
    if (control && reason)
      control->SetReason(reason);
    return 0;
  }
  if (format.encoding == BmpEncoding::kRle8 ||
      format.encoding == BmpEncoding::kRle4)
    rows_.reset(new (std::nothrow)
                    BmpRunRows(std::move(file), format, control));
  else
    rows_.reset(new (std::nothrow) BmpStoredRows(std::move(file), format));
  return rows_ != nullptr;
}

int PictureFile::Start(RowForm form, int32_t columns, int32_t rows) {
  return rows_ ? rows_->Start(form, columns, rows) : 0;
}

int PictureFile::NextRows(PictureRowBatch* out) {
  return rows_ ? rows_->NextRows(out) : 0;
}

}  // namespace brassfinch
