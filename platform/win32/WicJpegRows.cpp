// JPEG pictures through the system's imaging component: the decoder's
// frame converted to blue, green and red, a band of rows at a time, and
// its Exif orientation from the frame's metadata. The file is read through
// the platform's file layer; a file the decoder cannot read whole is
// refused.

#include "platform/win32/WicJpegRows.h"

#include <windows.h>

#include <propidl.h>
#include <wincodec.h>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/ExifOrientation.h"
#include "logo/OrientedRows.h"
#include "platform/win32/WicFileStream.h"

namespace brassfinch {
namespace {

struct Release {
  void operator()(IUnknown* p) const { p->Release(); }
};

// Rows decoded at a time.
constexpr int32_t kMostRows = 16;

// The first two bytes of every JPEG file.
constexpr unsigned char kStartOfImage[2] = {0xFF, 0xD8};

class WicJpegStoredRows : public StoredColourRows {
 public:
  explicit WicJpegStoredRows(std::unique_ptr<InputFile> file)
      : file_(std::move(file)) {}
  ~WicJpegStoredRows() override {
    // The decoder's objects go before the file they read and before COM.
    source_.reset();
    frame_.reset();
    decoder_.reset();
    factory_.reset();
    if (com_started_)
      CoUninitialize();
  }

  int Open(int* orientation) {
    unsigned char head[2] = {0, 0};
    if (file_->Read(head, 2) != 2 || head[0] != kStartOfImage[0] ||
        head[1] != kStartOfImage[1])
      return Refuse(file_->Size() < 2 ? kReasonCutShort : kReasonNotJpeg);
    // Read from the file itself, as on every system: the decoders'
    // metadata readers do not all know the tag.
    *orientation = JpegFileOrientation(*file_);
    if (!file_->Seek(0))
      return Refuse(kReasonCutShort);
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_started_ = SUCCEEDED(started);
    if (FAILED(started) && started != RPC_E_CHANGED_MODE)
      return Refuse(kReasonNoSystemDecoders);
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
      return Refuse(kReasonNoSystemDecoders);
    factory_.reset(factory);
    IWICBitmapDecoder* decoder = nullptr;
    if (FAILED(factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr,
                                      &decoder)))
      return Refuse(kReasonNoSystemDecoders);
    decoder_.reset(decoder);
    FileStream* stream = new (std::nothrow) FileStream(file_.get());
    if (!stream)
      return Refuse(kReasonNoMemory);
    const HRESULT opened =
        decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand);
    stream->Release();
    if (FAILED(opened))
      return Refuse(Damaged());
    IWICBitmapFrameDecode* frame = nullptr;
    if (FAILED(decoder->GetFrame(0, &frame)))
      return Refuse(Damaged());
    frame_.reset(frame);
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width < 1 || height < 1)
      return Refuse(Damaged());
    if (width > static_cast<UINT>(kMaxPictureSide) ||
        height > static_cast<UINT>(kMaxPictureSide))
      return Refuse(kReasonSideTooLong);
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    WICPixelFormatGUID format;
    if (FAILED(frame->GetPixelFormat(&format)))
      return Refuse(Damaged());
    // Grey and inks are widened here; colours the converter turns into
    // blue, green and red.
    if (IsEqualGUID(format, GUID_WICPixelFormat8bppGray))
      stored_bytes_ = 1;
    else if (IsEqualGUID(format, GUID_WICPixelFormat32bppCMYK))
      stored_bytes_ = 4;
    if (stored_bytes_ != 3) {
      row_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(width) *
                                                  stored_bytes_ * kMostRows]);
      if (!row_)
        return Refuse(kReasonNoMemory);
      frame->AddRef();
      source_.reset(frame);
      return 1;
    }
    IWICFormatConverter* converter = nullptr;
    if (FAILED(factory->CreateFormatConverter(&converter)))
      return Refuse(kReasonNoMemory);
    source_.reset(converter);
    if (FAILED(converter->Initialize(frame, GUID_WICPixelFormat24bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
      return Refuse(kReasonJpegKind);
    return 1;
  }

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }
  const char* reason() const override { return reason_; }
  int32_t Shrink(int32_t) override { return 1; }
  int Begin() override { return 1; }

  int ReadRows(unsigned char* out,
               size_t stride,
               int32_t most,
               int32_t* count) override {
    most = std::min(most, kMostRows);
    const WICRect rect = {0, next_, width_, most};
    if (stored_bytes_ == 3) {
      if (FAILED(source_->CopyPixels(&rect, static_cast<UINT>(stride),
                                     static_cast<UINT>(stride * most), out)))
        return Refuse(Damaged());
    } else {
      const size_t row_bytes = static_cast<size_t>(width_) * stored_bytes_;
      if (FAILED(source_->CopyPixels(&rect, static_cast<UINT>(row_bytes),
                                     static_cast<UINT>(row_bytes * most),
                                     row_.get())))
        return Refuse(Damaged());
      for (int32_t i = 0; i < most; ++i)
        Widen(row_.get() + row_bytes * i, out + stride * i);
    }
    next_ += most;
    *count = most;
    return 1;
  }

  int Finish() override { return 1; }

 private:
  int Refuse(const char* reason) {
    reason_ = reason;
    return 0;
  }

  // The decoder does not say why it gave up: a file whose end is missing
  // is cut short, any other damaged.
  const char* Damaged() const {
    const uint64_t size = file_->Size();
    unsigned char tail[2] = {0, 0};
    if (size >= 2 && file_->Seek(size - 2) && file_->Read(tail, 2) == 2 &&
        tail[0] == 0xFF && tail[1] == 0xD9)
      return kReasonDamagedJpeg;
    return kReasonCutShort;
  }

  // A row of grey or of inks as blue, green and red. The decoder gives
  // inks as amounts (0 for none), whatever the file stores.
  void Widen(const unsigned char* in, unsigned char* out) const {
    auto product = [](unsigned a, unsigned b) {
      const unsigned t = a * b + 128;
      return static_cast<unsigned char>((t + (t >> 8)) >> 8);
    };
    for (int32_t x = 0; x < width_; ++x) {
      if (stored_bytes_ == 1) {
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
        continue;
      }
      const unsigned char* p = in + 4 * x;
      const unsigned k = 255u - p[3];
      for (int c = 0; c < 3; ++c)
        out[3 * x + 2 - c] = product(255u - p[c], k);
    }
  }

  std::unique_ptr<InputFile> file_;
  bool com_started_ = false;
  std::unique_ptr<IWICImagingFactory, Release> factory_;
  std::unique_ptr<IWICBitmapDecoder, Release> decoder_;
  std::unique_ptr<IWICBitmapFrameDecode, Release> frame_;
  std::unique_ptr<IWICBitmapSource, Release> source_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t next_ = 0;
  // Bytes a pixel as the frame gives them: 3 through the converter, 1 for
  // grey, 4 for inks (widened from row_).
  int stored_bytes_ = 3;
  std::unique_ptr<unsigned char[]> row_;
  const char* reason_ = nullptr;
};

}  // namespace

std::unique_ptr<PictureRows> OpenWicJpegRows(std::unique_ptr<InputFile> file,
                                             JobControl* control) {
  std::unique_ptr<WicJpegStoredRows> stored(
      new (std::nothrow) WicJpegStoredRows(std::move(file)));
  int orientation = 1;
  if (!stored || !stored->Open(&orientation)) {
    if (control)
      control->SetReason(stored && stored->reason() ? stored->reason()
                                                    : kReasonNoMemory);
    return nullptr;
  }
  std::unique_ptr<OrientedRows> rows(
      new (std::nothrow) OrientedRows(std::move(stored), orientation, control));
  if (!rows && control)
    control->SetReason(kReasonNoMemory);
  return rows;
}

}  // namespace brassfinch
