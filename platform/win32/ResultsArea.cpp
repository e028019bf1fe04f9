#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include "platform/win32/ResultsArea.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/ConverterWindow.h"
#include "app/DialogLayout.h"
#include "app/ResultsList.h"
#include "platform/win32/Win32Platform.h"

namespace brassfinch {
namespace {

// The template's size and the area around it, in dialog units: the preview
// right of the controls fits an 84 x 48 logo at zoom 2 and a 72 x 14 or
// 72 x 28 one at zoom 3 with the template's font (at 96 DPI a unit down is
// 1.5 pixels: 68 units are 102 pixels, 98 inside the frame, room for 48
// rows at zoom 2), and under its caption are the Play button and the state
// of the sound; the list and the progress line run below the controls
// across the grown dialog.
constexpr int kDialogWidth = BRASSFINCH_DIALOG_WIDTH;
constexpr int kDialogHeight = BRASSFINCH_DIALOG_HEIGHT;
constexpr RECT kPreview = {193, 5, 193 + 167, 5 + 68};
constexpr RECT kCaption = {193, 74, 193 + 167, 74 + 9};
constexpr RECT kPlay = {193, 85, 193 + 40, 85 + 14};
constexpr RECT kSave = {193 + 44, 85, 193 + 44 + 46, 85 + 14};
constexpr RECT kSound = {193 + 94, 87, 193 + 167, 87 + 9};
static_assert(kPreview.left > kDialogWidth,
              "the preview lies right of the template's controls");
static_assert(kPlay.bottom <= kDialogHeight && kSound.bottom <= kDialogHeight,
              "the Play row lies above the Picture row");
// The "Picture" row below the template's controls, left to right: its
// label, the rendering, the placement, "Invert" and "Convert again". A
// drop-down list is made taller by the list it drops.
constexpr int kRowTop = kDialogHeight;
constexpr RECT kPictureLabel = {10, kRowTop + 3, 10 + 30, kRowTop + 3 + 9};
constexpr RECT kRendering = {44, kRowTop, 44 + 80, kRowTop + 14};
constexpr RECT kPlacement = {128, kRowTop, 128 + 48, kRowTop + 14};
constexpr RECT kInvert = {182, kRowTop + 2, 182 + 40, kRowTop + 2 + 10};
constexpr RECT kConvertAgain = {228, kRowTop, 228 + 64, kRowTop + 14};
constexpr int kDroppedList = 60;
constexpr int kListTop = kRowTop + 18;
constexpr RECT kList = {10, kListTop, 10 + 350, kListTop + 92};
constexpr RECT kProgress = {10, kListTop + 94, 10 + 350, kListTop + 94 + 9};
constexpr int kGrownWidth = 367;
constexpr int kGrownHeight = kListTop + 106;
static_assert(kConvertAgain.right <= kList.right,
              "the Picture row is no wider than the list");
// On a screen too small for the grown dialog (192 DPI on 1024 x 768) its
// right and bottom edges come in, the preview, the list and the progress
// line giving up the room, down to this size: the Picture row and a list
// of a few lines.
constexpr int kNarrowest = kConvertAgain.right + 7;
constexpr int kShortest = kListTop + 40;

// How many units the grown dialog's right and bottom edges come in, so
// that the whole window fits the work area it opens on.
SIZE FitWorkArea(HWND dialog) {
  // Pixels for 400 units across and 800 down: the dialog's base units.
  RECT scale = {0, 0, 400, 800};
  MapDialogRect(dialog, &scale);
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(
      &frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
      static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SIZE cut = {0, 0};
  if (scale.right <= 0 || scale.bottom <= 0)
    return cut;
  const LONG fit_width =
      (work.right - work.left - (frame.right - frame.left)) * 400 / scale.right;
  const LONG fit_height =
      (work.bottom - work.top - (frame.bottom - frame.top)) * 800 /
      scale.bottom;
  cut.cx =
      std::clamp<LONG>(kGrownWidth - fit_width, 0, kGrownWidth - kNarrowest);
  cut.cy =
      std::clamp<LONG>(kGrownHeight - fit_height, 0, kGrownHeight - kShortest);
  return cut;
}

// A rectangle of the area with its right edge in by `cut.cx`; with `up`
// moved up by `cut.cy`, with `shorter` its bottom up by it.
RECT Cut(RECT r, SIZE cut, bool up = false, bool shorter = false) {
  r.right -= cut.cx;
  if (up) {
    r.top -= cut.cy;
    r.bottom -= cut.cy;
  } else if (shorter) {
    r.bottom -= cut.cy;
  }
  return r;
}

constexpr wchar_t kPreviewClass[] = L"BrassfinchLogoPreview";
constexpr COLORREF kBackground = RGB(0x66, 0xCC, 0x66);
constexpr COLORREF kOn = RGB(0, 0, 0);

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT rect = {left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The preview draws the session's logo at the largest whole zoom that
// fits, centred, on the dialog's face colour.
void PaintPreview(HWND preview, HDC dc) {
  RECT client;
  GetClientRect(preview, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  const ConverterSession* session = SessionOf(GetParent(preview));
  if (!session)
    return;
  const ResultsList& results = session->results();
  const int zoom = results.ShownZoom(client.right - 4, client.bottom - 4);
  if (zoom == 0)
    return;
  const LogoDetails& logo = *results.ShownLogo();
  const int width = logo.width * zoom;
  const int height = logo.height * zoom;
  const int left = (client.right - width) / 2;
  const int top = (client.bottom - height) / 2;
  Fill(dc, left, top, left + width, top + height, kBackground);
  HBRUSH on = CreateSolidBrush(kOn);
  ForEachOnRun(logo, [&](int32_t row, int32_t first, int32_t end) {
    const RECT run = {left + first * zoom, top + row * zoom, left + end * zoom,
                      top + (row + 1) * zoom};
    FillRect(dc, &run, on);
  });
  DeleteObject(on);
}

LRESULT CALLBACK PreviewProc(HWND preview,
                             UINT message,
                             WPARAM wparam,
                             LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(preview, &paint);
      PaintPreview(preview, dc);
      EndPaint(preview, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    default:
      return DefWindowProcW(preview, message, wparam, lparam);
  }
}

RECT ToPixels(HWND dialog, RECT units) {
  MapDialogRect(dialog, &units);
  return units;
}

HWND MakeChild(HWND dialog,
               const wchar_t* window_class,
               DWORD style,
               DWORD extended_style,
               RECT units,
               int id) {
  const RECT r = ToPixels(dialog, units);
  HWND child = CreateWindowExW(
      extended_style, window_class, L"", WS_CHILD | WS_VISIBLE | style, r.left,
      r.top, r.right - r.left, r.bottom - r.top, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
      nullptr);
  if (child)
    SendMessageW(child, WM_SETFONT,
                 static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)),
                 FALSE);
  return child;
}

void SetText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextW(dialog, id, Utf8ToUtf16(text).c_str());
}

// Takes lines off the front of the list and appends others, all without
// drawing in between, so that a batch of a thousand results costs one
// redraw; the list scrolls sideways as far as its longest line.
void ChangeLines(HWND list,
                 const ResultsList& results,
                 size_t removed,
                 size_t added) {
  if (removed == 0 && added == 0)
    return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  for (size_t i = 0; i < removed; ++i)
    SendMessageW(list, LB_DELETESTRING, 0, 0);
  HDC dc = GetDC(list);
  HGDIOBJ old_font = SelectObject(
      dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  LONG widest =
      static_cast<LONG>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
  for (size_t i = results.size() - added; i < results.size(); ++i) {
    const std::wstring wide = Utf8ToUtf16(results.Line(i));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()),
                          &extent);
    if (extent.cx + 8 > widest)
      widest = extent.cx + 8;
  }
  SelectObject(dc, old_font);
  ReleaseDC(list, dc);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

HWND MakeDropDown(HWND dialog,
                  RECT units,
                  int id,
                  std::initializer_list<const wchar_t*> entries) {
  units.bottom += kDroppedList;
  HWND list =
      MakeChild(dialog, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                0, units, id);
  if (!list)
    return nullptr;
  for (const wchar_t* entry : entries)
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  return list;
}

// The "Picture" row, made after "Save as..." so that Tab reaches it next,
// and its controls left to right. Every choice starts at the default,
// which converts as a window without the row does; "Convert again" waits
// for a first drop.
void MakePictureRow(HWND dialog) {
  // The label's access key (Alt+R) goes to the control after it, the
  // rendering.
  HWND label = MakeChild(dialog, L"STATIC", SS_LEFT, 0, kPictureLabel,
                         kIdResultsPictureLabel);
  if (label)
    SetWindowTextW(label, L"Pictu&re:");
  MakeDropDown(dialog, kRendering, kIdResultsRendering,
               {L"Threshold", L"Floyd-Steinberg", L"Atkinson", L"Ordered"});
  MakeDropDown(dialog, kPlacement, kIdResultsPlacement,
               {L"Stretch", L"Fit", L"Fill"});
  HWND invert = MakeChild(dialog, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0,
                          kInvert, kIdInvert);
  if (invert)
    SetWindowTextW(invert, L"&Invert");
  HWND again = MakeChild(dialog, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0,
                         kConvertAgain, kIdConvertAgain);
  if (again) {
    SetWindowTextW(again, L"Co&nvert again");
    EnableWindow(again, FALSE);
  }
}

// Menu items of the list's context menu, clear of the controls' ids.
enum MenuId : int {
  kMenuCopy = 2101,
  kMenuCopyAll = 2102,
  kMenuNotConvertedOnly = 2103,
};

// What the list's own handling keeps: the tooltip that shows the whole
// path of the line under the pointer, and the path it shows now.
struct ListTip {
  HWND tip = nullptr;
  std::wstring text;
  RECT line = {0, 0, 0, 0};
};

// Points the tooltip at the line under the pointer (`at`, in the list's
// client coordinates), with that line's whole path; at nothing where there
// is no line or no path.
void PointTipAt(HWND list, ListTip& state, POINT at) {
  const ConverterSession* session = SessionOf(GetParent(list));
  if (!session || !state.tip)
    return;
  const LRESULT hit =
      SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
  RECT line = {0, 0, 0, 0};
  std::wstring text;
  const size_t index = LOWORD(hit);
  if (HIWORD(hit) == 0 && index < session->results().size()) {
    text = Utf8ToUtf16(session->results().WholePath(index));
    if (!text.empty())
      SendMessageW(list, LB_GETITEMRECT, index,
                   reinterpret_cast<LPARAM>(&line));
  }
  if (text.empty())
    line = {0, 0, 0, 0};
  if (text == state.text && EqualRect(&line, &state.line))
    return;
  state.text = text;
  state.line = line;
  TTTOOLINFOW tool = {};
  tool.cbSize = sizeof(tool);
  tool.hwnd = list;
  tool.uId = 1;
  tool.rect = line;
  SendMessageW(state.tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  tool.lpszText = state.text.data();
  SendMessageW(state.tip, TTM_UPDATETIPTEXTW, 0,
               reinterpret_cast<LPARAM>(&tool));
}

// The list's own handling, before the list box's: Ctrl+C copies the
// chosen line, and the pointer's moves point the tooltip at the line under
// it and are relayed to the tooltip.
LRESULT CALLBACK ListProc(HWND list,
                          UINT message,
                          WPARAM wparam,
                          LPARAM lparam,
                          UINT_PTR /*id*/,
                          DWORD_PTR data) {
  auto* state = reinterpret_cast<ListTip*>(data);
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == 'C' && GetKeyState(VK_CONTROL) < 0 &&
          GetKeyState(VK_MENU) >= 0) {
        CopyLines(GetParent(list), false);
        return 0;
      }
      break;
    case WM_CHAR:
      // Ctrl+C's character, which the list would take as a line's start.
      if (wparam == 3)
        return 0;
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      if (message == WM_MOUSEMOVE)
        PointTipAt(list, *state, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      MSG relayed = {};
      relayed.hwnd = list;
      relayed.message = message;
      relayed.wParam = wparam;
      relayed.lParam = lparam;
      if (state->tip)
        SendMessageW(state->tip, TTM_RELAYEVENT, 0,
                     reinterpret_cast<LPARAM>(&relayed));
      break;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, ListProc, 1);
      delete state;
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wparam, lparam);
}

// The tooltip of the list's lines, and the list's own handling.
void AddListTip(HWND dialog, HWND list) {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  auto* state = new ListTip;
  state->tip = CreateWindowExW(
      WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
      WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
      nullptr);
  if (state->tip) {
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = list;
    tool.uId = 1;
    tool.lpszText = state->text.data();
    SendMessageW(state->tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Long paths wrap at the screen's width rather than run off it, and
    // stay long enough to be read.
    SendMessageW(state->tip, TTM_SETMAXTIPWIDTH, 0,
                 GetSystemMetrics(SM_CXSCREEN));
    SendMessageW(state->tip, TTM_SETDELAYTIME, TTDT_AUTOPOP,
                 MAKELPARAM(30000, 0));
  }
  if (!SetWindowSubclass(list, ListProc, 1,
                         reinterpret_cast<DWORD_PTR>(state))) {
    if (state->tip)
      DestroyWindow(state->tip);
    delete state;
  }
}

}  // namespace

int PictureRowChecked(HWND dialog, int control_id) {
  auto chosen = [dialog](int list) {
    return static_cast<int>(
        SendMessageW(GetDlgItem(dialog, list), CB_GETCURSEL, 0, 0));
  };
  switch (control_id) {
    case kIdRenderThreshold:
    case kIdRenderFloyd:
    case kIdRenderAtkinson:
    case kIdRenderOrdered:
      return chosen(kIdResultsRendering) == control_id - kIdRenderThreshold;
    case kIdPlaceStretch:
    case kIdPlaceFit:
    case kIdPlaceFill:
      return chosen(kIdResultsPlacement) == control_id - kIdPlaceStretch;
    case kIdInvert:
      return IsDlgButtonChecked(dialog, kIdInvert) == BST_CHECKED ? 1 : 0;
    default:
      return -1;
  }
}

void CopyLines(HWND dialog, bool all) {
  const ConverterSession* session = SessionOf(dialog);
  if (!session)
    return;
  const std::string text = session->results().CopyText(all);
  if (text.empty())
    return;
  // Lines end in "\r\n" on the clipboard.
  std::wstring wide;
  for (wchar_t c : Utf8ToUtf16(text)) {
    if (c == L'\n')
      wide += L'\r';
    wide += c;
  }
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory)
    return;
  if (void* locked = GlobalLock(memory)) {
    std::memcpy(locked, wide.c_str(), bytes);
    GlobalUnlock(memory);
  }
  if (!OpenClipboard(dialog)) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // The clipboard owns the memory once it took it.
  if (!SetClipboardData(CF_UNICODETEXT, memory))
    GlobalFree(memory);
  CloseClipboard();
}

void CreateResultsArea(HWND dialog) {
  HINSTANCE instance =
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
  WNDCLASSW preview_class = {};
  preview_class.lpfnWndProc = PreviewProc;
  preview_class.hInstance = instance;
  preview_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  preview_class.lpszClassName = kPreviewClass;
  RegisterClassW(&preview_class);  // fails harmlessly once registered

  // The grown client area, in the template's own dialog units, no larger
  // than the work area holds.
  const SIZE cut = FitWorkArea(dialog);
  const RECT grown =
      ToPixels(dialog, {0, 0, kGrownWidth - cut.cx, kGrownHeight - cut.cy});
  RECT frame = grown;
  AdjustWindowRectEx(
      &frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
      static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(
      dialog, nullptr,
      std::max(work.left, work.left + (work.right - work.left - width) / 2),
      std::max(work.top, work.top + (work.bottom - work.top - height) / 2),
      width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  MakeChild(dialog, kPreviewClass, 0, 0, Cut(kPreview, cut), kIdResultsPreview);
  MakeChild(dialog, L"STATIC", SS_CENTER | SS_NOPREFIX, 0, Cut(kCaption, cut),
            kIdResultsCaption);
  HWND play = MakeChild(dialog, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, kPlay,
                        kIdResultsPlay);
  if (play) {
    SetWindowTextW(play, L"&Play");
    EnableWindow(play, FALSE);
  }
  HWND save = MakeChild(dialog, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, kSave,
                        kIdResultsSave);
  if (save) {
    SetWindowTextW(save, L"Sa&ve as...");
    EnableWindow(save, FALSE);
  }
  MakePictureRow(dialog);
  // Tab goes in the order the controls are made: Play, "Save as...", the
  // Picture row, then the list, as in the Linux window.
  HWND list = MakeChild(
      dialog, L"LISTBOX",
      WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
      WS_EX_CLIENTEDGE, Cut(kList, cut, false, true), kIdResultsList);
  if (list)
    AddListTip(dialog, list);
  MakeChild(dialog, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, Cut(kSound, cut),
            kIdResultsSound);
  HWND progress = MakeChild(dialog, L"STATIC", SS_LEFT | SS_NOPREFIX, 0,
                            Cut(kProgress, cut, true), kIdResultsProgress);
  if (progress)
    ShowWindow(progress, SW_HIDE);
}

void ShowChanges(HWND dialog, const SessionChanges& changes) {
  const ConverterSession* session = SessionOf(dialog);
  HWND list = GetDlgItem(dialog, kIdResultsList);
  if (!session || !list)
    return;
  const ResultsList& results = session->results();
  HWND again = GetDlgItem(dialog, kIdConvertAgain);
  if (again && session->can_convert_again() && !IsWindowEnabled(again))
    EnableWindow(again, TRUE);
  ChangeLines(list, results, changes.lines_removed, changes.lines_added);
  if (changes.line_changed && changes.changed_line < results.size()) {
    const std::wstring wide = Utf8ToUtf16(results.Line(changes.changed_line));
    SendMessageW(list, LB_DELETESTRING, changes.changed_line, 0);
    SendMessageW(list, LB_INSERTSTRING, changes.changed_line,
                 reinterpret_cast<LPARAM>(wide.c_str()));
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(results.chosen()), 0);
  }
  if (changes.chosen)
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(results.chosen()), 0);
  if (changes.chosen || changes.lines_added || changes.lines_removed)
    EnableWindow(GetDlgItem(dialog, kIdResultsSave),
                 session->SaveTypes().empty() ? FALSE : TRUE);
  if (changes.preview) {
    InvalidateRect(GetDlgItem(dialog, kIdResultsPreview), nullptr, FALSE);
    SetText(dialog, kIdResultsCaption, results.caption());
  }
  if (changes.play_enabled)
    EnableWindow(GetDlgItem(dialog, kIdResultsPlay),
                 results.play_enabled() ? TRUE : FALSE);
  if (changes.progress) {
    const std::string& text = session->progress_text();
    SetText(dialog, kIdResultsProgress, text);
    ShowWindow(GetDlgItem(dialog, kIdResultsProgress),
               text.empty() ? SW_HIDE : SW_SHOW);
  }
  if (changes.sound) {
    // "&Play" or "&Stop": Alt+P or Alt+S.
    SetText(dialog, kIdResultsPlay, std::string("&") + session->play_label());
    SetText(dialog, kIdResultsSound, session->sound_words());
  }
}

void SaveChosen(HWND dialog) {
  ConverterSession* session = SessionOf(dialog);
  if (!session)
    return;
  const std::vector<OutputType> types = session->SaveTypes();
  if (types.empty())
    return;
  // Pairs of a name and its pattern, each ended by a 0, the whole by
  // another: "Native logo (*.vkt)", "*.vkt", ...
  std::wstring filter;
  for (OutputType type : types) {
    const OutputTypeRow& row = OutputTypeInfo(type);
    const std::wstring pattern = L"*" + Utf8ToUtf16(row.extension);
    filter += Utf8ToUtf16(row.words) + L" (" + pattern + L")";
    filter.push_back(L'\0');
    filter += pattern;
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  const std::wstring start = Utf8ToUtf16(session->SavePathFor(types.front()));
  const size_t slash = start.find_last_of(L"\\/");
  const std::wstring folder =
      slash == std::wstring::npos ? std::wstring() : start.substr(0, slash);
  const std::wstring name =
      slash == std::wstring::npos ? start : start.substr(slash + 1);
  // Room for the longest path the system takes.
  std::vector<wchar_t> file(32768, L'\0');
  name.copy(file.data(), std::min(name.size(), file.size() - 1));
  OPENFILENAMEW dialog_box = {};
  dialog_box.lStructSize = sizeof(dialog_box);
  dialog_box.hwndOwner = dialog;
  dialog_box.lpstrFilter = filter.c_str();
  dialog_box.nFilterIndex = 1;
  dialog_box.lpstrFile = file.data();
  dialog_box.nMaxFile = static_cast<DWORD>(file.size());
  dialog_box.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog_box.lpstrTitle = L"Save as";
  dialog_box.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                     OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog_box))
    return;
  std::string path;
  if (!Utf16ToUtf8(file.data(), wcslen(file.data()), &path))
    return;
  const size_t index = dialog_box.nFilterIndex >= 1
                           ? static_cast<size_t>(dialog_box.nFilterIndex - 1)
                           : 0;
  ShowChanges(dialog,
              session->SaveChosenAs(
                  path, index < types.size() ? types[index] : types.front()));
}

int HandleResultsContextMenu(HWND dialog, WPARAM wparam, LPARAM lparam) {
  HWND list = GetDlgItem(dialog, kIdResultsList);
  ConverterSession* session = SessionOf(dialog);
  if (reinterpret_cast<HWND>(wparam) != list || !session)
    return 0;
  POINT at = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: at the list's top left corner.
    at = {0, 0};
    ClientToScreen(list, &at);
  } else {
    // The line under the pointer is chosen first, as a click would.
    POINT inside = at;
    ScreenToClient(list, &inside);
    const LRESULT hit =
        SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(inside.x, inside.y));
    if (HIWORD(hit) == 0) {
      SendMessageW(list, LB_SETCURSEL, LOWORD(hit), 0);
      SessionChanges changes = session->Choose(static_cast<int>(LOWORD(hit)));
      changes.chosen = false;
      ShowChanges(dialog, changes);
      EnableWindow(GetDlgItem(dialog, kIdResultsSave),
                   session->SaveTypes().empty() ? FALSE : TRUE);
    }
  }
  HMENU menu = CreatePopupMenu();
  if (!menu)
    return 1;
  const ResultsList& results = session->results();
  AppendMenuW(menu, MF_STRING | (session->SaveTypes().empty() ? MF_GRAYED : 0),
              kIdResultsSave, L"Save as...");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (results.chosen() < 0 ? MF_GRAYED : 0),
              kMenuCopy, L"&Copy\tCtrl+C");
  AppendMenuW(menu, MF_STRING | (results.size() == 0 ? MF_GRAYED : 0),
              kMenuCopyAll, L"Copy &all");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (results.not_converted_only() ? MF_CHECKED : 0),
              kMenuNotConvertedOnly, L"&Not converted only");
  const int picked =
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                     at.y, 0, dialog, nullptr);
  DestroyMenu(menu);
  switch (picked) {
    case kIdResultsSave:
      SaveChosen(dialog);
      break;
    case kMenuCopy:
    case kMenuCopyAll:
      CopyLines(dialog, picked == kMenuCopyAll);
      break;
    case kMenuNotConvertedOnly:
      ShowChanges(dialog,
                  session->ShowNotConvertedOnly(!results.not_converted_only()));
      break;
    default:
      break;
  }
  return 1;
}

int HandleResultsCommand(HWND dialog, WPARAM wparam) {
  ConverterSession* session = SessionOf(dialog);
  if (LOWORD(wparam) == kIdResultsSave) {
    if (HIWORD(wparam) == BN_CLICKED && session)
      SaveChosen(dialog);
    return 1;
  }
  if (LOWORD(wparam) == kIdResultsPlay) {
    if (HIWORD(wparam) == BN_CLICKED && session)
      ShowChanges(dialog, session->PressPlay());
    return 1;
  }
  if (LOWORD(wparam) != kIdResultsList)
    return 0;
  if (HIWORD(wparam) == LBN_SELCHANGE && session) {
    const LRESULT line =
        SendMessageW(GetDlgItem(dialog, kIdResultsList), LB_GETCURSEL, 0, 0);
    SessionChanges changes = session->Choose(static_cast<int>(line));
    // The list shows the person's choice already.
    changes.chosen = false;
    ShowChanges(dialog, changes);
    EnableWindow(GetDlgItem(dialog, kIdResultsSave),
                 session->SaveTypes().empty() ? FALSE : TRUE);
  }
  return 1;
}

}  // namespace brassfinch
