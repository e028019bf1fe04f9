// One-bit logos as PNG through the system's imaging component: a frame of
// one-bit palette pixels with the picture's two colours, encoded into a
// stream in memory.

#include <windows.h>

#include <objidl.h>
#include <wincodec.h>

#include <cstring>

#include "base/JobControl.h"
#include "base/JobReasons.h"
#include "logo/PictureWriter.h"

namespace brassfinch {
namespace {

// Releases a COM object on every way out.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Nothing here calls AddRef, so a copy would release the same object twice.
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  virtual ~ComPtr() {
    if (object_)
      object_->Release();
  }
  T* get() const { return object_; }
  // For a creating call to store its new pointer, whose reference the holder then owns. Use it
  // only while the holder is empty: a pointer already there would be overwritten without being
  // released.
  T** out() { return &object_; }
  T* operator->() const { return object_; }

 private:
  T* object_ = nullptr;
};

// Keeps COM started on the calling thread while it lives. RPC_E_CHANGED_MODE means that the thread
// already runs COM in another mode: COM can be used, but that call must not be balanced by
// CoUninitialize.
class ComSession {
 public:
  ComSession() {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    started_ = SUCCEEDED(started);
    usable_ = started_ || started == RPC_E_CHANGED_MODE;
  }
  virtual ~ComSession() {
    if (started_)
      CoUninitialize();
  }
  bool usable() const { return usable_; }

 private:
  bool started_ = false;
  bool usable_ = false;
};

// Puts full alpha in the top byte: 0x336699 becomes 0xFF336699.
WICColor Argb(uint32_t rgb) {
  return 0xFF000000u | rgb;
}

// Needs COM started by the caller. Gives 0 at the first step that fails, and `out` is left alone
// until the whole PNG is encoded.
int Encode(const OneBitPicture& picture, std::vector<unsigned char>* out) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                              CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    return 0;
  ComPtr<IStream> stream;
  // TRUE makes the stream free its memory block at its last release, so the bytes are copied out
  // while `stream` is still held.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.out())))
    return 0;
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr,
                                    encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
    return 0;
  ComPtr<IWICBitmapFrameEncode> frame;
  if (FAILED(encoder->CreateNewFrame(frame.out(), nullptr)) ||
      FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(picture.width),
                            static_cast<UINT>(picture.height))))
    return 0;
  WICPixelFormatGUID format = GUID_WICPixelFormat1bppIndexed;
  // The encoder may write back another format that it prefers. The packed one-bit rows would not
  // fit it, so that counts as failure.
  if (FAILED(frame->SetPixelFormat(&format)) ||
      !IsEqualGUID(format, GUID_WICPixelFormat1bppIndexed))
    return 0;
  ComPtr<IWICPalette> palette;
  WICColor colours[2] = {Argb(picture.colours[0]), Argb(picture.colours[1])};
  if (FAILED(factory->CreatePalette(palette.out())) ||
      FAILED(palette->InitializeCustom(colours, 2)) ||
      FAILED(frame->SetPalette(palette.get())))
    return 0;
  // The rows are already packed as the frame wants them: one bit a pixel,
  // the leftmost in the top bit, rows whole bytes apart.
  std::vector<unsigned char> rows = picture.rows;
  // WritePixels takes a pointer to bytes that are not const, hence the copy. The frame is
  // committed before the encoder, and the PNG is complete in the stream only after both.
  if (FAILED(frame->WritePixels(static_cast<UINT>(picture.height),
                                static_cast<UINT>(picture.row_bytes),
                                static_cast<UINT>(rows.size()), rows.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return 0;
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.get(), &memory)))
    return 0;
  STATSTG stat = {};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
    return 0;
  // The length comes from the stream because the memory block behind it can be larger than what
  // was written.
  const size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
  const void* bytes = GlobalLock(memory);
  if (!bytes)
    return 0;
  out->resize(size);
  std::memcpy(out->data(), bytes, size);
  GlobalUnlock(memory);
  return 1;
}

}  // namespace

int EncodeSystemPng(const OneBitPicture& picture,
                    std::vector<unsigned char>* out,
                    JobControl* control) {
  if (picture.width <= 0 || picture.height <= 0)
    return FailWith(control, kReasonNoPixels);
  // Declared outside Encode, so that the COM objects made there are all released before COM is
  // closed.
  ComSession com;
  if (!com.usable())
    return FailWith(control, kReasonNoPngEncoder);
  if (!Encode(picture, out))
    return FailWith(control, kReasonPngNotEncoded);
  return 1;
}

}  // namespace brassfinch
