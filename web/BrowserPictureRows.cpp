// Pictures the browser decodes: the page's script hands every PNG, GIF and
// JPEG file to the browser's own decoder before the job starts, and the
// rows are copied from there one at a time, so the core's memory holds a
// row whatever the picture's size. The file's structure is checked here
// first, as on every system whose decoder is lenient about it, so that the
// page refuses the same files in the same words.

#include <memory>
#include <new>
#include <utility>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/LevelRows.h"
#include "logo/PictureFile.h"
#include "logo/PictureRows.h"
#include "logo/PictureStructure.h"
#include "web/BrowserFiles.h"
#include "web/WebPlatform.h"

namespace brassfinch {
namespace {

constexpr const char* kReasonBrowserTooLarge =
    TooLargeToRead<kMaxBrowserPixels, kUnitBrowserPixels>();

class BrowserPictureRows : public LevelRows {
 public:
  // `source` is `file`, which the row source keeps for as long as it
  // lives.
  BrowserPictureRows(PictureFormat format,
                     std::unique_ptr<InputFile> file,
                     BrowserInputFile& source,
                     JobControl* control)
      : LevelRows(control),
        format_(format),
        owned_(std::move(file)),
        file_(source) {}

  int Open() {
    const char* reason = nullptr;
    const char* damaged = kReasonDamagedJpeg;
    if (format_ == PictureFormat::kPng) {
      PngHead head;
      // The chunks are checked from the first, the header's, on.
      if (!ReadPngHead(file_, &head, &reason))
        return Fail(reason);
      if (!file_.Seek(8))
        return Fail(kReasonCutShort);
      if (!CheckPngChunks(file_, &reason))
        return Fail(reason);
      if (static_cast<double>(head.width) * head.height >
          static_cast<double>(kMaxBrowserPixels))
        return Fail(kReasonBrowserTooLarge);
      damaged = kReasonDamagedPng;
    } else if (format_ == PictureFormat::kGif) {
      GifHead head;
      if (!ReadGifHead(file_, &head, &reason) ||
          !CheckGifFirstFrame(file_, head, &reason))
        return Fail(reason);
      if (static_cast<double>(head.screen_width) * head.screen_height >
          static_cast<double>(kMaxBrowserPixels))
        return Fail(kReasonBrowserTooLarge);
      damaged = kReasonDamagedGif;
    }
    int width = 0;
    int height = 0;
    const int decoded = bf_js_picture_size(file_.file(), &width, &height);
    if (decoded < 0)
      return Fail(kReasonBrowserTooLarge);
    if (!decoded)
      return Fail(damaged);
    // The browser hands out whole pictures, interlaced or not: rows in
    // order.
    return SetSize(width, height, false);
  }

 private:
  int BeginRows() override {
    row_.reset(new (
        std::nothrow) unsigned char[4 * static_cast<size_t>(layout().width)]);
    return row_ ? 1 : Fail(kReasonNoMemory);
  }

  // The browser's pixels are 8 bits a channel; widened to 16 bits as a
  // decoder widens them (x 257), they give the levels every decoder gives.
  int DecodeRows(uint32_t* levels, int32_t* count) override {
    *count = 1;
    if (!bf_js_picture_row(file_.file(), y_++, row_.get()))
      return Fail(kReasonBrowserCouldNotDecode);
    const unsigned char* p = row_.get();
    for (int32_t x = 0; x < layout().width; ++x, p += 4)
      levels[x] =
          CompositeLevel(p[0] * 257u, p[1] * 257u, p[2] * 257u, p[3] * 257u);
    return 1;
  }

  PictureFormat format_;
  std::unique_ptr<InputFile> owned_;
  BrowserInputFile& file_;
  int32_t y_ = 0;
  std::unique_ptr<unsigned char[]> row_;
};

}  // namespace

std::unique_ptr<PictureRows> OpenSystemPicture(PictureFormat format,
                                               std::unique_ptr<InputFile> file,
                                               JobControl* control) {
  auto* source = dynamic_cast<BrowserInputFile*>(file.get());
  if (!source)
    return nullptr;
  std::unique_ptr<BrowserPictureRows> rows(
      new (std::nothrow)
          BrowserPictureRows(format, std::move(file), *source, control));
  if (!rows || !rows->Open())
    return nullptr;
  return rows;
}

}  // namespace brassfinch
