// PNG and GIF pictures through the system's imaging component. The file is
// read through the platform's file layer, as a stream the decoders pull
// from; the sizes are read from the file's own header first, so that the
// limits hold before the decoder allocates anything. PNG pixels come as
// 16-bit red, green, blue and alpha; GIF frames as indices into their
// palette, whose transparent entry has alpha 0.

#include <windows.h>

#include <propidl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "base/JobReasons.h"
#include "logo/LevelRows.h"
#include "logo/PictureFile.h"
#include "logo/PictureStructure.h"
#include "platform/win32/WicFileStream.h"
#include "platform/win32/WicJpegRows.h"

namespace brassfinch {
namespace {

constexpr uint32_t kBackgroundLevel = (0x66 + 2 * 0xCC + 0x66) * 257;

unsigned MetadataNumber(IWICMetadataQueryReader* query, const wchar_t* name) {
  PROPVARIANT value;
  PropVariantInit(&value);
  unsigned number = 0;
  if (query && SUCCEEDED(query->GetMetadataByName(name, &value))) {
    if (value.vt == VT_UI2)
      number = value.uiVal;
    else if (value.vt == VT_UI1)
      number = value.bVal;
    else if (value.vt == VT_BOOL)
      number = value.boolVal ? 1 : 0;
  }
  PropVariantClear(&value);
  return number;
}

class WicPictureRows : public LevelRows {
 public:
  WicPictureRows(PictureFormat format,
                 std::unique_ptr<InputFile> file,
                 JobControl* control)
      : LevelRows(control), format_(format), file_(std::move(file)) {}
  ~WicPictureRows() override {
    // The decoder's objects go before the file they read and before COM.
    source_.reset();
    frame_.reset();
    decoder_.reset();
    factory_.reset();
    if (com_started_)
      CoUninitialize();
  }

  int Open() {
    const bool png = format_ == PictureFormat::kPng;
    if (!(png ? CheckPng() : CheckGif()))
      return 0;
    if (!file_->Seek(0))
      return Fail(kReasonCutShort);
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_started_ = SUCCEEDED(started);
    if (FAILED(started) && started != RPC_E_CHANGED_MODE)
      return Fail(kReasonNoSystemDecoders);
    const char* damaged = png ? kReasonDamagedPng : kReasonDamagedGif;
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
      return Fail(kReasonNoSystemDecoders);
    factory_.reset(factory);
    IWICBitmapDecoder* decoder = nullptr;
    if (FAILED(factory->CreateDecoder(
            png ? GUID_ContainerFormatPng : GUID_ContainerFormatGif, nullptr,
            &decoder)))
      return Fail(kReasonNoSystemDecoders);
    decoder_.reset(decoder);
    FileStream* stream = new (std::nothrow) FileStream(file_.get());
    if (!stream)
      return Fail(kReasonNoMemory);
    const HRESULT opened =
        decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand);
    stream->Release();
    if (FAILED(opened))
      return Fail(damaged);
    IWICBitmapFrameDecode* frame = nullptr;
    if (FAILED(decoder->GetFrame(0, &frame)))
      return Fail(damaged);
    frame_.reset(frame);
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)))
      return Fail(damaged);
    return png ? OpenPngFrame(width, height) : OpenGifFrame(width, height);
  }

 private:
  // Releases COM objects held by the row source.
  struct Release {
    void operator()(IUnknown* p) const { p->Release(); }
  };

  // The structure checks that the system's decoders, more lenient, would
  // not make: a damaged chunk, a file cut short before the first frame's
  // data, a GIF without a frame or without colours.
  int CheckPng() {
    PngHead head;
    const char* reason = nullptr;
    if (!ReadPngHead(*file_, &head, &reason))
      return Fail(reason);
    // Interlaced or not, the decoder gives rows in order.
    if (!SetSize(head.width, head.height, false))
      return 0;
    if (!file_->Seek(8))
      return Fail(kReasonCutShort);
    if (!CheckPngChunks(*file_, &reason))
      return Fail(reason);
    return 1;
  }

  int CheckGif() {
    GifHead head;
    const char* reason = nullptr;
    if (!ReadGifHead(*file_, &head, &reason) ||
        !CheckGifFirstFrame(*file_, head, &reason))
      return Fail(reason);
    screen_width_ = head.screen_width;
    screen_height_ = head.screen_height;
    return 1;
  }

  int OpenPngFrame(UINT width, UINT height) {
    if (static_cast<int32_t>(width) != layout().width ||
        static_cast<int32_t>(height) != layout().height)
      return Fail(kReasonDamagedPng);
    WICPixelFormatGUID format;
    if (FAILED(frame_->GetPixelFormat(&format)))
      return Fail(kReasonDamagedPng);
    if (IsEqualGUID(format, GUID_WICPixelFormat64bppRGBA)) {
      pixels_ = kRgba16;
    } else if (IsEqualGUID(format, GUID_WICPixelFormat48bppRGB)) {
      pixels_ = kRgb16;
    } else if (IsEqualGUID(format, GUID_WICPixelFormat16bppGray)) {
      pixels_ = kGrey16;
    } else {
      pixels_ = kBgra8;
      IWICFormatConverter* converter = nullptr;
      if (FAILED(factory_->CreateFormatConverter(&converter)))
        return Fail(kReasonNoMemory);
      source_.reset(converter);
      if (FAILED(converter->Initialize(frame_.get(),
                                       GUID_WICPixelFormat32bppBGRA,
                                       WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom)))
        return Fail(kReasonDamagedPng);
      return 1;
    }
    source_.reset(frame_.get());
    frame_->AddRef();
    return 1;
  }

  int OpenGifFrame(UINT width, UINT height) {
    // The place of the frame on the screen. Interlaced or not, the decoder
    // gives the frame's rows in order.
    IWICMetadataQueryReader* query = nullptr;
    frame_->GetMetadataQueryReader(&query);
    left_ = MetadataNumber(query, L"/imgdesc/Left");
    top_ = MetadataNumber(query, L"/imgdesc/Top");
    if (query)
      query->Release();
    frame_width_ = width;
    frame_height_ = height;
    if (!SetSize(screen_width_, screen_height_, false))
      return 0;
    IWICPalette* palette = nullptr;
    if (FAILED(factory_->CreatePalette(&palette)))
      return Fail(kReasonNoMemory);
    WICColor colours[256];
    UINT count = 0;
    const bool have = SUCCEEDED(frame_->CopyPalette(palette)) &&
                      SUCCEEDED(palette->GetColors(256, colours, &count));
    palette->Release();
    if (!have || count == 0)
      return Fail(kReasonGifNoColours);
    // Indices past the colour table are black; a colour with no alpha is
    // the transparent one.
    std::fill(std::begin(levels_), std::end(levels_), 0u);
    for (UINT i = 0; i < count && i < 256; ++i) {
      const WICColor c = colours[i];
      levels_[i] =
          c >> 24 == 0
              ? kBackgroundLevel
              : ((c >> 16 & 0xFF) + 2 * (c >> 8 & 0xFF) + (c & 0xFF)) * 257;
    }
    source_.reset(frame_.get());
    frame_->AddRef();
    return 1;
  }

  int BeginRows() override {
    const size_t bytes = format_ == PictureFormat::kPng
                             ? static_cast<size_t>(layout().width) * 8
                             : static_cast<size_t>(frame_width_) + 1;
    row_.reset(new (std::nothrow) unsigned char[bytes]);
    if (!row_)
      return Fail(kReasonNoMemory);
    return 1;
  }

  // One row of the converted picture, or of the GIF frame.
  int CopyRow(int32_t y, UINT width, UINT bytes) {
    const WICRect rect = {0, y, static_cast<INT>(width), 1};
    if (FAILED(source_->CopyPixels(&rect, bytes, bytes, row_.get())))
      return Fail(format_ == PictureFormat::kPng ? kReasonDamagedPng
                                                 : kReasonDamagedGif);
    return 1;
  }

  int PngRow(int32_t y, uint32_t* levels) {
    const UINT width = static_cast<UINT>(layout().width);
    static const UINT kPixelBytes[] = {8, 6, 2, 4};
    if (!CopyRow(y, width, width * kPixelBytes[pixels_]))
      return 0;
    const unsigned char* p = row_.get();
    for (UINT x = 0; x < width; ++x) {
      uint16_t c[4] = {0, 0, 0, 65535};
      switch (pixels_) {
        case kRgba16:
          std::memcpy(c, p + 8 * x, 8);
          break;
        case kRgb16:
          std::memcpy(c, p + 6 * x, 6);
          break;
        case kGrey16:
          std::memcpy(c, p + 2 * x, 2);
          c[1] = c[2] = c[0];
          break;
        case kBgra8: {
          // 8-bit samples widen exactly by 257.
          const unsigned char* q = p + 4 * x;
          c[0] = static_cast<uint16_t>(q[2] * 257);
          c[1] = static_cast<uint16_t>(q[1] * 257);
          c[2] = static_cast<uint16_t>(q[0] * 257);
          c[3] = static_cast<uint16_t>(q[3] * 257);
          break;
        }
      }
      levels[x] = CompositeLevel(c[0], c[1], c[2], c[3]);
    }
    return 1;
  }

  // Screen row `y` of a GIF into `levels`, background where the frame
  // does not reach.
  int GifRow(int64_t y, uint32_t* levels) {
    const int32_t width = layout().width;
    std::fill(levels, levels + width, kBackgroundLevel);
    if (y < top_ || y >= top_ + frame_height_ || frame_width_ == 0)
      return 1;
    if (!CopyRow(static_cast<int32_t>(y - top_), frame_width_, frame_width_))
      return 0;
    const int64_t end = std::min<int64_t>(left_ + frame_width_, width);
    for (int64_t x = left_; x < end; ++x)
      levels[x] = levels_[row_[x - left_]];
    return 1;
  }

  int DecodeRows(uint32_t* levels, int32_t* count) override {
    *count = 1;
    const int64_t y = next_row_++;
    return format_ == PictureFormat::kPng
               ? PngRow(static_cast<int32_t>(y), levels)
               : GifRow(y, levels);
  }

  PictureFormat format_;
  // How PNG rows come from the decoder.
  enum Pixels { kRgba16, kRgb16, kGrey16, kBgra8 } pixels_ = kBgra8;
  std::unique_ptr<InputFile> file_;
  bool com_started_ = false;
  std::unique_ptr<IWICImagingFactory, Release> factory_;
  std::unique_ptr<IWICBitmapDecoder, Release> decoder_;
  std::unique_ptr<IWICBitmapFrameDecode, Release> frame_;
  std::unique_ptr<IWICBitmapSource, Release> source_;
  std::unique_ptr<unsigned char[]> row_;
  unsigned screen_width_ = 0;
  unsigned screen_height_ = 0;
  int64_t left_ = 0;
  int64_t top_ = 0;
  UINT frame_width_ = 0;
  UINT frame_height_ = 0;
  uint32_t levels_[256] = {};
  int64_t next_row_ = 0;
};

}  // namespace

std::unique_ptr<PictureRows> OpenSystemPicture(PictureFormat format,
                                               std::unique_ptr<InputFile> file,
                                               JobControl* control) {
  if (format == PictureFormat::kJpeg)
    return OpenWicJpegRows(std::move(file), control);
  std::unique_ptr<WicPictureRows> rows(
      new (std::nothrow) WicPictureRows(format, std::move(file), control));
  if (!rows || !rows->Open())
    return nullptr;
  return rows;
}

}  // namespace brassfinch
