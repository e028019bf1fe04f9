// GIF pictures through giflib: the first frame drawn on the logical screen,
// where pixels it does not cover, and its transparent ones, are background.
// Later frames are never read.

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "base/JobReasons.h"
#include "logo/LevelRows.h"
#include "platform/posix/PosixPictures.h"

namespace brassfinch {
namespace {

// The background's level (red 0x66, green 0xCC, blue 0x66).
constexpr uint32_t kBackgroundLevel = (0x66 + 2 * 0xCC + 0x66) * 257;

// Lines of indices are handed out up to this many at a time, in a block of
// at most this many bytes (one line whatever its size).
constexpr size_t kBlockLines = 16;
constexpr size_t kBlockBytes = 256 * 1024;

// The first frame row and the distance between rows of the four passes of
// an interlaced frame.
constexpr int kPassFirstRow[4] = {0, 4, 2, 1};
constexpr int kPassRowStep[4] = {8, 8, 4, 2};

const char* ReasonFor(int error) {
  switch (error) {
    case D_GIF_ERR_NOT_GIF_FILE:
      return kReasonNotGif;
    // The screen or frame header could not be read whole.
    case D_GIF_ERR_NO_SCRN_DSCR:
    case D_GIF_ERR_NO_IMAG_DSCR:
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      return kReasonCutShort;
    case D_GIF_ERR_IMAGE_DEFECT:
      return kReasonGifLzw;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return kReasonNoMemory;
    default:
      return kReasonDamagedGif;
  }
}

class GifPictureRows : public LevelRows {
 public:
  GifPictureRows(std::unique_ptr<InputFile> file, JobControl* control)
      : LevelRows(control), file_(std::move(file)) {}
  ~GifPictureRows() override {
    if (gif_) {
      int error = 0;
      DGifCloseFile(gif_, &error);
    }
  }

  // Reads the screen and everything up to the first frame's pixels.
  int Open() {
    int error = 0;
    gif_ = DGifOpen(this, Read, &error);
    if (!gif_)
      return Fail(ReasonFor(error));
    if (!ReadUpToFrame())
      return 0;
    const GifImageDesc& frame = gif_->Image;
    left_ = frame.Left;
    top_ = frame.Top;
    frame_width_ = frame.Width;
    frame_height_ = frame.Height;
    // An interlaced frame is held whole only when some of it shows: the
    // lines of one that lies off the screen are read in any order.
    const bool shows = frame_width_ > 0 && frame_height_ > 0 &&
                       left_ < gif_->SWidth && top_ < gif_->SHeight;
    if (!SetSize(gif_->SWidth, gif_->SHeight, frame.Interlace && shows))
      return 0;
    const ColorMapObject* map =
        frame.ColorMap ? frame.ColorMap : gif_->SColorMap;
    if (!map || !map->Colors)
      return Fail(kReasonGifNoColours);
    // Indices past the colour table are black.
    std::fill(std::begin(levels_), std::end(levels_), 0u);
    const int count = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < count; ++i) {
      const GifColorType& c = map->Colors[i];
      levels_[i] = (c.Red + 2u * c.Green + c.Blue) * 257;
    }
    if (transparent_ >= 0 && transparent_ < 256)
      levels_[transparent_] = kBackgroundLevel;
    // A frame that fills the screen hands out its lines of indices as they
    // are, their levels from the colour table.
    if (!frame.Interlace && left_ == 0 && top_ == 0 &&
        frame_width_ == gif_->SWidth && frame_height_ == gif_->SHeight) {
      mutable_layout().index_bits = 8;
      mutable_layout().index_levels = levels_;
    }
    return 1;
  }

 private:
  static int Read(GifFileType* gif, GifByteType* dest, int length) {
    auto* self = static_cast<GifPictureRows*>(gif->UserData);
    return length <= 0 ? 0
                       : static_cast<int>(self->file_.Read(
                             dest, static_cast<size_t>(length)));
  }

  // Extensions before the first frame are skipped, all but the graphic
  // control block, which may name a transparent index.
  int ReadUpToFrame() {
    for (;;) {
      GifRecordType type;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR)
        return Fail(ReasonFor(gif_->Error));
      if (type == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(gif_) == GIF_ERROR)
          return Fail(ReasonFor(gif_->Error));
        return 1;
      }
      if (type == TERMINATE_RECORD_TYPE)
        return Fail(kReasonGifNoPicture);
      if (type != EXTENSION_RECORD_TYPE)
        return Fail(kReasonDamagedGif);
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR)
        return Fail(ReasonFor(gif_->Error));
      if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparent_ = control.TransparentColor;
      }
      while (block) {
        if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR)
          return Fail(ReasonFor(gif_->Error));
      }
    }
  }

  int BeginRows() override {
    // Lines of indices go out a block at a time; room for the scaler's
    // word loads past the end of the last.
    const size_t width = static_cast<size_t>(frame_width_);
    block_lines_ = static_cast<int32_t>(std::clamp<size_t>(
        kBlockBytes / std::max<size_t>(width, 1), 1, kBlockLines));
    line_.reset(new (std::nothrow) GifPixelType[width * block_lines_ + 8]());
    if (!line_)
      return Fail(kReasonNoMemory);
    return 1;
  }

  // Reads the next line of the frame and puts it, as levels, into `row`,
  // a screen row; null drops it (a line below the screen).
  int ReadLine(uint32_t* row) {
    if (frame_width_ > 0 &&
        DGifGetLine(gif_, line_.get(), frame_width_) == GIF_ERROR)
      return Fail(ReasonFor(gif_->Error));
    if (!row)
      return 1;
    const int64_t end = std::min<int64_t>(left_ + frame_width_, layout().width);
    for (int64_t x = left_; x < end; ++x)
      row[x] = levels_[line_[x - left_]];
    return 1;
  }

  // Only frames that fill the screen: their lines are its rows.
  int DecodeFileRows(const unsigned char** row,
                     size_t* stride,
                     int32_t* count) override {
    const size_t width = static_cast<size_t>(frame_width_);
    const int32_t lines = std::min(*count, block_lines_);
    for (int32_t i = 0; i < lines; ++i) {
      if (DGifGetLine(gif_, line_.get() + width * static_cast<size_t>(i),
                      frame_width_) == GIF_ERROR)
        return Fail(ReasonFor(gif_->Error));
    }
    *row = line_.get();
    *stride = width;
    *count = lines;
    return 1;
  }

  // Rows above and below the frame are background, as many at once as
  // are asked for. The buffer keeps what the last call left: background
  // everywhere but in the frame's columns, which each call sets.
  int DecodeRows(uint32_t* levels, int32_t* count) override {
    const int32_t width = layout().width;
    if (!filled_) {
      std::fill(levels, levels + width, kBackgroundLevel);
      filled_ = true;
    }
    const int64_t y = next_row_;
    const int64_t frame_end = top_ + frame_height_;
    const bool in_frame = y >= top_ && y < frame_end;
    // Frame lines that fall outside the screen's columns change nothing:
    // they are read, as many as are asked for, and the rows stay
    // background.
    const bool visible = FrameBegin() < FrameEnd();
    int64_t rows = 1;
    if (y < top_)
      rows = std::min<int64_t>(*count, top_ - y);
    else if (!in_frame)
      rows = *count;
    else if (!visible)
      rows = std::min<int64_t>(*count, frame_end - y);
    *count = static_cast<int32_t>(rows);
    next_row_ += rows;
    if (in_frame && !visible) {
      for (int64_t i = 0; i < rows; ++i) {
        if (!ReadLine(nullptr))
          return 0;
      }
      return 1;
    }
    if (!in_frame) {
      if (frame_shown_) {
        std::fill(levels + FrameBegin(), levels + FrameEnd(), kBackgroundLevel);
        frame_shown_ = false;
      }
      return 1;
    }
    frame_shown_ = true;
    return ReadLine(levels);
  }

  // The frame's columns on the screen.
  int32_t FrameBegin() const {
    return static_cast<int32_t>(std::min<int64_t>(left_, layout().width));
  }
  int32_t FrameEnd() const {
    return static_cast<int32_t>(
        std::min<int64_t>(left_ + frame_width_, layout().width));
  }

  void RowSpan(int32_t* begin, int32_t* end, uint32_t* outside) const override {
    *begin = FrameBegin();
    *end = FrameEnd();
    *outside = kBackgroundLevel;
  }

  // The screen rows above and below the frame first, as background, then
  // the frame's lines in the order of the passes, each at its row.
  int DecodePassRow(uint32_t* levels, int32_t wanted, PassRow* row) override {
    const int64_t height = layout().height;
    if (!filled_) {
      std::fill(levels, levels + layout().width, kBackgroundLevel);
      filled_ = true;
    }
    const int64_t frame_top = std::min(top_, height);
    const int64_t frame_end = std::min(top_ + frame_height_, height);
    if (!background_done_) {
      background_done_ = true;
      if (frame_top > 0) {
        row->y = 0;
        row->count = static_cast<int32_t>(frame_top);
        return 1;
      }
    }
    if (below_pending_) {
      below_pending_ = false;
      if (frame_end < height) {
        row->y = static_cast<int32_t>(frame_end);
        row->count = static_cast<int32_t>(height - frame_end);
        return 1;
      }
    }
    // The frame row of this piece, in the order of the passes.
    int64_t line = -1;
    while (pass_ < 4) {
      line = kPassFirstRow[pass_] +
             static_cast<int64_t>(pass_row_) * kPassRowStep[pass_];
      if (line < frame_height_)
        break;
      ++pass_;
      pass_row_ = 0;
    }
    // The last pass past the wanted rows: they are complete.
    if (pass_ >= 4 || (pass_ == 3 && top_ + line >= wanted)) {
      row->done = true;
      return 1;
    }
    ++pass_row_;
    ++piece_;
    const int64_t y = top_ + line;
    const bool shows = y < height;
    if (!ReadLine(shows ? levels : nullptr))
      return 0;
    if (shows) {
      row->y = static_cast<int32_t>(y);
      row->count = 1;
    }
    if (piece_ >= frame_height_)
      row->done = true;
    return 1;
  }

  BufferedInput file_;
  GifFileType* gif_ = nullptr;
  int transparent_ = NO_TRANSPARENT_COLOR;
  int64_t left_ = 0;
  int64_t top_ = 0;
  int frame_width_ = 0;
  int frame_height_ = 0;
  uint32_t levels_[256] = {};
  std::unique_ptr<GifPixelType[]> line_;
  int32_t block_lines_ = 1;
  int64_t next_row_ = 0;
  bool filled_ = false;
  bool frame_shown_ = false;
  int pass_ = 0;
  int pass_row_ = 0;
  int64_t piece_ = 0;
  bool background_done_ = false;
  bool below_pending_ = true;
};

}  // namespace

std::unique_ptr<PictureRows> OpenGifRows(std::unique_ptr<InputFile> file,
                                         JobControl* control) {
  std::unique_ptr<GifPictureRows> rows(
      new (std::nothrow) GifPictureRows(std::move(file), control));
  if (!rows || !rows->Open())
    return nullptr;
  return rows;
}

}  // namespace brassfinch
