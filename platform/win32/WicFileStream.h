/*
 * Presents an InputFile as a COM IStream, so that an imaging decoder can pull its bytes through
 * the platform's file layer. Read and Seek pass to the file and keep a position of their own
 * beside it, which serves relative seeks and the position reported back. The object deletes itself
 * at its last Release but only borrows the file, which must outlive every reference to the stream.
 */
#ifndef BRASSFINCH_PLATFORM_WIN32_WIC_FILE_STREAM_H_
#define BRASSFINCH_PLATFORM_WIN32_WIC_FILE_STREAM_H_

#include <windows.h>

#include <objidl.h>

#include <cstdint>

#include "base/Platform.h"

namespace brassfinch {

// An input file as the stream the decoders read. Only reading, seeking and
// the size are offered.
class FileStream : public IStream {
 public:
  // The position starts at 0 without asking the file, so the file must stand at its first byte
  // when it is wrapped.
  explicit FileStream(InputFile* file) : file_(file) {}
  virtual ~FileStream() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (!out)
      return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) ||
        IsEqualIID(id, IID_IStream)) {
      *out = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because references_ is gone once the object has deleted
    // itself.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0)
      delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE Read(void* buffer,
                                 ULONG size,
                                 ULONG* read) override {
    const size_t got = file_->Read(buffer, size);
    // Only the bytes that came are counted: with 30 left of 100 wanted, the position moves by 30
    // and the caller gets 30 with S_FALSE.
    position_ += got;
    if (read)
      *read = static_cast<ULONG>(got);
    return got == size ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move,
                                 DWORD origin,
                                 ULARGE_INTEGER* moved_to) override {
    int64_t base = 0;
    if (origin == STREAM_SEEK_CUR)
      base = static_cast<int64_t>(position_);
    else if (origin == STREAM_SEEK_END)
      base = static_cast<int64_t>(file_->Size());
    else if (origin != STREAM_SEEK_SET)
      return STG_E_INVALIDFUNCTION;
    // Signed, so that a move to before the start shows as negative: in a file of 1000 bytes, -2
    // from the end gives 998, while -1 from the start is refused.
    const int64_t target = base + move.QuadPart;
    if (target < 0)
      return STG_E_INVALIDFUNCTION;
    if (!file_->Seek(static_cast<uint64_t>(target)))
      return STG_E_SEEKERROR;
    // Set only after the file has moved, so a failed seek leaves the old position standing.
    position_ = static_cast<uint64_t>(target);
    if (moved_to)
      moved_to->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* out, DWORD) override {
    if (!out)
      return STG_E_INVALIDPOINTER;
    // Clearing the whole struct also leaves the name pointer null, so a caller that frees the name
    // has nothing to free.
    ZeroMemory(out, sizeof(*out));
    out->type = STGTY_STREAM;
    out->cbSize.QuadPart = file_->Size();
    out->grfMode = STGM_READ;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override {
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*,
                                   ULARGE_INTEGER,
                                   ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER,
                                       ULARGE_INTEGER,
                                       DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER,
                                         ULARGE_INTEGER,
                                         DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  // The creator holds this first reference and gives it up with Release after handing the stream
  // on.
  LONG references_ = 1;
  InputFile* file_;
  uint64_t position_ = 0;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_WIC_FILE_STREAM_H_
