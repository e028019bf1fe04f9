#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ConvertJob.h"
#include "app/ConverterSession.h"
#include "app/ConverterWindow.h"
#include "base/SoundOutput.h"
#include "platform/cli/CommandOptions.h"
#include "platform/cli/TextOutput.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Resource.h"
#include "platform/win32/ResultsArea.h"
#include "platform/win32/Win32Platform.h"

namespace brassfinch {
namespace {

constexpr UINT kResultsArrived = WM_APP + 1;
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressTimerMs = 100;
// The results a wake-up brings are shown from a timer of their own, which
// the system hands over only when no click, key, posted message or drawing
// is waiting: the queue can finish files faster than the list takes them,
// and a wake-up shown at once would then always leave another posted
// message waiting before the person's input (under Wine, before every X
// event too), keeping Close and drags unanswered for seconds.
constexpr UINT_PTR kResultsTimer = 2;

// What WinMain hands the dialog as it makes it: the session the dialog
// shows, the command line's files (in UTF-8) and the settings it gives
// them, and where the queue's thread finds the dialog, to post it
// kResultsArrived for each result.
struct DialogStart {
  ConverterSession* session = nullptr;
  CommandLine command;
  std::atomic<HWND>* dialog = nullptr;
};

class Win32ConverterWindow : public ConverterWindow {
 public:
  Win32ConverterWindow(HWND window, Platform& platform)
      : window_(window), platform_(platform) {}
  int IsDlgButtonChecked(int control_id) const override {
    const int in_row = PictureRowChecked(window_, control_id);
    if (in_row >= 0)
      return in_row;
    return static_cast<int>(::IsDlgButtonChecked(window_, control_id));
  }
  Platform& platform() override { return platform_; }

 private:
  HWND window_;
  Platform& platform_;
};

// Fetches path `index` of a drop, in UTF-8. 0, and nothing fetched, when
// the path is empty or cannot be turned into UTF-8 exactly (a name with a
// lone surrogate): a changed path could name another file. Any length the
// system holds is fetched whole.
int FetchDroppedPath(HDROP drop, UINT index, std::string* path) {
  // The length first, in UTF-16 units without the terminator.
  const UINT length = DragQueryFileW(drop, index, nullptr, 0);
  if (length == 0 || length == 0xFFFFFFFF)
    return 0;
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  const UINT got = DragQueryFileW(drop, index, wide.data(), length + 1);
  if (got != length)
    return 0;
  wide.resize(got);
  return Utf16ToUtf8(wide.data(), wide.size(), path);
}

// The rectangle of a control in the dialog's client coordinates.
RECT ControlRect(HWND dialog, HWND control) {
  RECT rect = {0, 0, 0, 0};
  if (GetWindowRect(control, &rect))
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The width a static text's line takes in the font it is drawn in, with
// room for one more average character: drawn, a line can come out a few
// pixels wider than measured (under Wine, 170 pixels where 168 were
// measured). 0 when it cannot be measured.
int TextWidth(HWND text) {
  const int length = GetWindowTextLengthW(text);
  if (length <= 0)
    return 0;
  std::wstring words(static_cast<size_t>(length) + 1, L'\0');
  words.resize(
      static_cast<size_t>(GetWindowTextW(text, words.data(), length + 1)));
  HDC dc = GetDC(text);
  if (!dc)
    return 0;
  HGDIOBJ font =
      reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0));
  HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
  RECT needed = {0, 0, 0, 0};
  TEXTMETRICW metrics = {};
  const int measured =
      DrawTextW(dc, words.c_str(), static_cast<int>(words.size()), &needed,
                DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS) != 0 &&
      GetTextMetricsW(dc, &metrics);
  if (old_font)
    SelectObject(dc, old_font);
  ReleaseDC(text, dc);
  if (!measured)
    return 0;
  return static_cast<int>(needed.right - needed.left + metrics.tmAveCharWidth);
}

// Widens each static text whose line needs more room than its box, into the
// empty space to its right, so that no word of it is cut: the template's
// boxes were sized for a font that the system may not have, and the one in
// its place can run wider. A box grows up to the nearest control beside it,
// or else to the dialog's edge less the margin it has on its left. The
// template itself stays as it is.
void WidenStaticTexts(HWND dialog) {
  RECT client;
  if (!GetClientRect(dialog, &client))
    return;
  for (HWND text = GetWindow(dialog, GW_CHILD); text;
       text = GetWindow(text, GW_HWNDNEXT)) {
    wchar_t class_name[8] = {};
    if (!GetClassNameW(text, class_name, 8) ||
        lstrcmpiW(class_name, L"Static") != 0) {
      continue;
    }
    const RECT box = ControlRect(dialog, text);
    const int width = TextWidth(text);
    if (width <= box.right - box.left)
      continue;
    LONG limit = client.right - box.left;
    for (HWND other = GetWindow(dialog, GW_CHILD); other;
         other = GetWindow(other, GW_HWNDNEXT)) {
      const RECT beside = ControlRect(dialog, other);
      if (other != text && beside.top < box.bottom && beside.bottom > box.top &&
          beside.left >= box.right && beside.left < limit) {
        limit = beside.left;
      }
    }
    const LONG right = box.left + width < limit ? box.left + width : limit;
    if (right > box.right) {
      SetWindowPos(text, nullptr, 0, 0, right - box.left, box.bottom - box.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// Every path of a drop that can be fetched, in the order of the drop.
std::vector<std::string> TakeDroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    std::string path;
    if (FetchDroppedPath(drop, index, &path))
      paths.push_back(std::move(path));
  }
  return paths;
}

// Queues files as one drop, with the controls as they are now.
void QueueFiles(HWND window, std::vector<std::string> paths) {
  ConverterSession* session = SessionOf(window);
  if (!session)
    return;
  Win32ConverterWindow converter(window, session->platform());
  ShowChanges(window,
              session->Drop(std::move(paths), ReadJobSettings(converter),
                            ConverterSession::Clock::now()));
}

// "Convert again": the last drop once more, with the controls as they are
// now.
void ConvertAgain(HWND window) {
  ConverterSession* session = SessionOf(window);
  if (!session)
    return;
  Win32ConverterWindow converter(window, session->platform());
  ShowChanges(window, session->ConvertAgain(ReadJobSettings(converter),
                                            ConverterSession::Clock::now()));
}

// Takes a drop at once: its paths are copied and the drop handle released
// before any file is converted, and the files go to the queue with the
// controls as they are now, which hold for the whole drop.
void HandleDrop(HWND window, HDROP drop) {
  if (!drop)
    return;
  std::vector<std::string> paths = TakeDroppedPaths(drop);
  DragFinish(drop);
  QueueFiles(window, std::move(paths));
}

// Shows the results that arrived, the progress of the queue and the state
// of the sound.
void Tick(HWND window) {
  if (ConverterSession* session = SessionOf(window))
    ShowChanges(window, session->Tick(ConverterSession::Clock::now()));
}

// The program's icon, id 1 among its resources, on the dialog's title bar
// and in the task switcher, each at the size the system draws it; the
// dialog would otherwise show the system's default.
void ShowProgramIcon(HWND dialog) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  static const struct {
    WPARAM which;
    int width_metric, height_metric;
  } kSizes[] = {{ICON_BIG, SM_CXICON, SM_CYICON},
                {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
  for (const auto& size : kSizes) {
    // Shared icons stay with the module: nothing to free.
    HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                             GetSystemMetrics(size.width_metric),
                             GetSystemMetrics(size.height_metric), LR_SHARED);
    if (icon)
      SendMessageW(dialog, WM_SETICON, size.which,
                   reinterpret_cast<LPARAM>(icon));
  }
}

// Whether id 1 came from Enter pressed while a control other than "Close"
// has the focus: a radio button, a check box or the list, none of which
// takes Enter (a push button that has the focus is pressed by Enter
// itself). Enter then presses nothing.
bool EnterOnAnotherControl(HWND dialog) {
  if (!(GetKeyState(VK_RETURN) & 0x8000))
    return false;
  HWND focus = GetFocus();
  return focus && IsChild(dialog, focus) &&
         focus != GetDlgItem(dialog, kIdClose);
}

// Whether the dialog may close now: at once when nothing is left to
// convert, else when the person says so.
bool MayClose(HWND dialog) {
  const ConverterSession* session = SessionOf(dialog);
  const std::string question = session ? session->CloseQuestion() : "";
  if (question.empty())
    return true;
  return MessageBoxW(dialog, Utf8ToUtf16(question).c_str(),
                     L"Brassfinch file converter",
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Access keys are underlined from the start, not only once Alt is
// pressed.
void ShowAccessKeys(HWND dialog) {
  SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL),
               0);
}

INT_PTR CALLBACK ConverterDialogProc(HWND window,
                                     UINT message,
                                     WPARAM wparam,
                                     LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* start = reinterpret_cast<DialogStart*>(lparam);
      SetWindowLongPtrW(window, DWLP_USER,
                        reinterpret_cast<LONG_PTR>(start->session));
      CheckDlgButton(window, ControlIdForChoice(start->command.settings.choice),
                     BST_CHECKED);
      if (start->command.settings.stretch)
        CheckDlgButton(window, kIdStretchToFit, BST_CHECKED);
      ShowProgramIcon(window);
      ShowAccessKeys(window);
      WidenStaticTexts(window);
      // After the widening, which keeps to the template's own area.
      CreateResultsArea(window);
      SetTimer(window, kProgressTimer, kProgressTimerMs, nullptr);
      *start->dialog = window;
      // Files named on the command line ("Open with", "Send to") are the
      // first drop, with the settings the window starts with.
      QueueFiles(window, std::move(start->command.files));
      return TRUE;
    }
    case WM_COMMAND:
      if (HandleResultsCommand(window, wparam))
        return FALSE;
      if (LOWORD(wparam) == kIdConvertAgain) {
        if (HIWORD(wparam) == BN_CLICKED)
          ConvertAgain(window);
        return FALSE;
      }
      // "Close" and Enter give 1; Escape, the close box and the system
      // menu give 2.
      if (HIWORD(wparam) == 0 &&
          (LOWORD(wparam) == kIdClose || LOWORD(wparam) == kIdCancel) &&
          (LOWORD(wparam) != kIdClose || !EnterOnAnotherControl(window)) &&
          MayClose(window)) {
        // The queue stops before the window goes: once it is gone, no
        // file is converted.
        if (ConverterSession* session = SessionOf(window))
          session->Close();
        EndDialog(window, static_cast<INT_PTR>(wparam));
      }
      return FALSE;
    case WM_CONTEXTMENU:
      return HandleResultsContextMenu(window, wparam, lparam) ? TRUE : FALSE;
    case WM_DROPFILES:
      HandleDrop(window, reinterpret_cast<HDROP>(wparam));
      return FALSE;
    case kResultsArrived:
      // No other wake-up comes until a tick has taken the results.
      SetTimer(window, kResultsTimer, USER_TIMER_MINIMUM, nullptr);
      return FALSE;
    case WM_TIMER:
      if (wparam == kResultsTimer)
        KillTimer(window, kResultsTimer);
      if (wparam == kProgressTimer || wparam == kResultsTimer)
        Tick(window);
      return FALSE;
    default:
      return FALSE;
  }
}

// Shows what "--help" or "--version" print, or a usage error: on the
// console or in the pipe the program was started from, else in a message
// box, since a window program may have neither.
void ShowCommandText(const std::string& text, TextStream stream) {
  std::string why;
  if (WriteText(stream, text, &why))
    return;
  std::wstring wide(text.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(
      CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
      static_cast<int>(wide.size()))));
  MessageBoxW(nullptr, wide.c_str(), L"Brassfinch file converter",
              stream == TextStream::kError ? MB_ICONERROR : MB_ICONINFORMATION);
}

}  // namespace
}  // namespace brassfinch

int WINAPI WinMain(HINSTANCE instance,
                   HINSTANCE /*previous*/,
                   LPSTR /*command_line*/,
                   int /*show*/) {
  // The program's own options come first: "--help" and "--version" print
  // and end there, before any window exists. An argument that cannot be
  // named in UTF-8 is left out.
  brassfinch::DialogStart start;
  std::vector<std::string> arguments;
  brassfinch::CommandLineArguments(&arguments);
  std::string error;
  if (!brassfinch::ParseCommandLine(brassfinch::kWindowProgram, arguments,
                                    &start.command, &error)) {
    brassfinch::ShowCommandText(
        "brassfinch: " + error + "\n" +
            brassfinch::UsageText(brassfinch::kWindowProgram),
        brassfinch::TextStream::kError);
    return 2;
  }
  if (start.command.help || start.command.version) {
    brassfinch::ShowCommandText(
        start.command.help
            ? brassfinch::HelpText(brassfinch::kWindowProgram)
            : brassfinch::VersionText(brassfinch::kWindowProgram),
        brassfinch::TextStream::kOutput);
    return 0;
  }
  std::unique_ptr<brassfinch::Platform> platform =
      brassfinch::MakeNativePlatform();
  // One thread converts the dropped files, so that the window goes on
  // drawing and taking drops meanwhile; ringtones play through the
  // system's sound call, made from the player's thread only.
  std::atomic<HWND> dialog{nullptr};
  brassfinch::ConverterSession session(
      *platform, brassfinch::MakeNativeSoundOutput(), [&dialog] {
        if (HWND shown = dialog)
          PostMessageW(shown, brassfinch::kResultsArrived, 0, 0);
      });
  start.session = &session;
  start.dialog = &dialog;
  DialogBoxParamW(instance, MAKEINTRESOURCEW(BRASSFINCH_DIALOG_CONVERTER),
                  nullptr, brassfinch::ConverterDialogProc,
                  reinterpret_cast<LPARAM>(&start));
  // Closed: the file under way is abandoned at its next block of rows and
  // no other is started.
  dialog = nullptr;
  session.Close();
  // Whatever the dialog's end, and also when it could not be made.
  return 0;
}
