#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ConvertJob.h"
#include "app/ConverterWindow.h"
#include "app/JobQueue.h"
#include "platform/win32/Resource.h"

namespace brassfinch {
namespace {

// The path buffer handed to the jobs.
constexpr UINT kPathBufferSize = MAX_PATH;
// What a path whose length fits the buffer can take once turned from the
// drop's wide form into the code page: up to three bytes per character.
constexpr UINT kFetchBufferSize = 3 * MAX_PATH + 1;

// The program's instance, the platform the jobs work on and the queue that
// runs them, set once by WinMain before the window exists.
HINSTANCE g_instance = nullptr;
Platform* g_platform = nullptr;
JobQueue* g_queue = nullptr;

class Win32ConverterWindow : public ConverterWindow {
 public:
  Win32ConverterWindow(HWND window, Platform& platform)
      : window_(window), platform_(platform) {}
  int IsDlgButtonChecked(int control_id) const override {
    return static_cast<int>(::IsDlgButtonChecked(window_, control_id));
  }
  Platform& platform() override { return platform_; }

 private:
  HWND window_;
  Platform& platform_;
};

// Fetches path `index` of a drop into `path`. 0, and nothing fetched, when
// the path is empty or would not fit: a cut path is never handed on, since
// it could name another file.
int FetchDroppedPath(HDROP drop, UINT index, char (&path)[kPathBufferSize]) {
  // The length first, without the terminator.
  const UINT length = DragQueryFileA(drop, index, nullptr, 0);
  if (length == 0 || length >= kPathBufferSize)
    return 0;
  // The conversion from the drop's form can take more bytes than
  // characters; fetch into room for all of them and measure.
  char fetched[kFetchBufferSize] = {};
  if (DragQueryFileA(drop, index, fetched, kFetchBufferSize) == 0)
    return 0;
  const size_t bytes = strnlen(fetched, kFetchBufferSize);
  if (bytes == 0 || bytes >= kPathBufferSize)
    return 0;
  std::memcpy(path, fetched, bytes + 1);
  return 1;
}

// Every path of a drop that can be fetched, in the order of the drop.
std::vector<std::string> TakeDroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    char path[kPathBufferSize];
    if (FetchDroppedPath(drop, index, path))
      paths.emplace_back(path);
  }
  return paths;
}

// Takes a drop at once: its paths are copied and the drop handle released
// before any file is converted, and the files go to the queue with the
// controls as they are now, which hold for the whole drop.
void HandleDrop(HWND window, HDROP drop) {
  if (!drop)
    return;
  std::vector<std::string> paths = TakeDroppedPaths(drop);
  DragFinish(drop);
  if (!g_platform || !g_queue)
    return;
  Win32ConverterWindow converter(window, *g_platform);
  const JobRequest settings = ReadJobSettings(converter);
  std::vector<JobRequest> requests;
  for (std::string& path : paths) {
    requests.push_back(settings);
    requests.back().path = std::move(path);
  }
  g_queue->Add(std::move(requests));
}

INT_PTR CALLBACK ConverterDialogProc(HWND window,
                                     UINT message,
                                     WPARAM wparam,
                                     LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CheckDlgButton(window, kIdAuto, BST_CHECKED);
      return TRUE;
    case WM_COMMAND:
      // "Close" and Enter give 1; Escape, the close box and the system
      // menu give 2.
      if (HIWORD(wparam) == 0 &&
          (LOWORD(wparam) == kIdClose || LOWORD(wparam) == kIdCancel)) {
        EndDialog(window, static_cast<INT_PTR>(wparam));
      }
      return FALSE;
    case WM_DROPFILES:
      HandleDrop(window, reinterpret_cast<HDROP>(wparam));
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace brassfinch

int WINAPI WinMain(HINSTANCE instance,
                   HINSTANCE /*previous*/,
                   LPSTR /*command_line*/,
                   int /*show*/) {
  brassfinch::g_instance = instance;
  std::unique_ptr<brassfinch::Platform> platform =
      brassfinch::MakeNativePlatform();
  brassfinch::g_platform = platform.get();
  // One thread converts the dropped files, so that the window goes on
  // drawing and taking drops meanwhile.
  brassfinch::JobQueue queue(*platform, nullptr);
  brassfinch::g_queue = &queue;
  DialogBoxParamA(brassfinch::g_instance,
                  MAKEINTRESOURCEA(BRASSFINCH_DIALOG_CONVERTER), nullptr,
                  brassfinch::ConverterDialogProc, 0);
  // Closed: the file under way is abandoned at its next block of rows and
  // no other is started.
  brassfinch::g_queue = nullptr;
  queue.Stop();
  brassfinch::g_platform = nullptr;
  // Whatever the dialog's end, and also when it could not be made.
  return 0;
}
