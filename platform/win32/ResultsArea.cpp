#include <windows.h>

#include "platform/win32/ResultsArea.h"

#include <algorithm>
#include <deque>
#include <string>

#include "app/ResultText.h"

namespace brassfinch {
namespace {

// The template's size and the area around it, in dialog units: the preview
// right of the controls fits an 84 x 48 logo at zoom 2 and a 72 x 14 or
// 72 x 28 one at zoom 3 with the template's font, and under its caption
// are the Play button and the state of the sound; the list and the
// progress line run below the controls across the grown dialog.
constexpr int kDialogWidth = 187;
constexpr int kDialogHeight = 106;
constexpr RECT kPreview = {193, 5, 193 + 167, 5 + 63};
constexpr RECT kCaption = {193, 69, 193 + 167, 69 + 9};
constexpr RECT kPlay = {193, 80, 193 + 40, 80 + 14};
constexpr RECT kSound = {193 + 44, 82, 193 + 167, 82 + 9};
static_assert(kPlay.bottom <= kDialogHeight && kSound.bottom <= kDialogHeight,
              "the Play row lies above the list");
constexpr RECT kList = {10, kDialogHeight, 10 + 350, kDialogHeight + 92};
constexpr RECT kProgress = {10, kDialogHeight + 94, 10 + 350,
                            kDialogHeight + 94 + 9};
constexpr int kGrownWidth = 367;
constexpr int kGrownHeight = kDialogHeight + 106;

constexpr char kPreviewClass[] = "BrassfinchLogoPreview";
constexpr COLORREF kBackground = RGB(0x66, 0xCC, 0x66);
constexpr COLORREF kOn = RGB(0, 0, 0);

struct AreaState {
  // The results in the order of the list's lines.
  std::deque<JobResult> results;
  bool has_logo = false;
  LogoDetails logo;
  TonePlayer* player = nullptr;
  // What the sound row shows now.
  bool busy = false;
  std::string sound_words;
};

AreaState& State() {
  static AreaState state;
  return state;
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT rect = {left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The preview draws the logo at the largest whole zoom that fits, centred,
// on the dialog's face colour.
void PaintPreview(HWND preview, HDC dc) {
  RECT client;
  GetClientRect(preview, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  const AreaState& state = State();
  const LogoDetails& logo = state.logo;
  if (!state.has_logo || logo.width <= 0 || logo.height <= 0)
    return;
  const int zoom =
      PreviewZoom(logo.width, logo.height, client.right - 4, client.bottom - 4);
  const int width = logo.width * zoom;
  const int height = logo.height * zoom;
  const int left = (client.right - width) / 2;
  const int top = (client.bottom - height) / 2;
  Fill(dc, left, top, left + width, top + height, kBackground);
  HBRUSH on = CreateSolidBrush(kOn);
  for (int32_t row = 0; row < logo.height; ++row) {
    for (int32_t column = 0; column < logo.width;) {
      if (!logo.Pixel(column, row)) {
        ++column;
        continue;
      }
      int32_t end = column;
      while (end < logo.width && logo.Pixel(end, row))
        ++end;
      const RECT run = {left + column * zoom, top + row * zoom,
                        left + end * zoom, top + (row + 1) * zoom};
      FillRect(dc, &run, on);
      column = end;
    }
  }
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
      return DefWindowProcA(preview, message, wparam, lparam);
  }
}

RECT ToPixels(HWND dialog, RECT units) {
  MapDialogRect(dialog, &units);
  return units;
}

HWND MakeChild(HWND dialog,
               const char* window_class,
               DWORD style,
               DWORD extended_style,
               RECT units,
               int id) {
  const RECT r = ToPixels(dialog, units);
  HWND child = CreateWindowExA(
      extended_style, window_class, "", WS_CHILD | WS_VISIBLE | style, r.left,
      r.top, r.right - r.left, r.bottom - r.top, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)),
      nullptr);
  if (child)
    SendMessageA(child, WM_SETFONT,
                 static_cast<WPARAM>(SendMessageA(dialog, WM_GETFONT, 0, 0)),
                 FALSE);
  return child;
}

void ShowLogoOfLine(HWND dialog, LRESULT line) {
  AreaState& state = State();
  if (line < 0 || static_cast<size_t>(line) >= state.results.size())
    return;
  const JobResult& result = state.results[static_cast<size_t>(line)];
  if (!ShowsLogo(result))
    return;
  state.logo = result.details.logo;
  state.has_logo = true;
  InvalidateRect(GetDlgItem(dialog, kIdResultsPreview), nullptr, FALSE);
  SetDlgItemTextA(dialog, kIdResultsCaption,
                  DescribeLogo(result.details.logo).c_str());
}

// The result whose ringtone Play plays: the one on the chosen line, else
// the last ringtone written; null when there is none.
const JobResult* ToneToPlay(HWND dialog) {
  const AreaState& state = State();
  const LRESULT line =
      SendMessageA(GetDlgItem(dialog, kIdResultsList), LB_GETCURSEL, 0, 0);
  if (line >= 0 && static_cast<size_t>(line) < state.results.size() &&
      PlaysTone(state.results[static_cast<size_t>(line)]))
    return &state.results[static_cast<size_t>(line)];
  for (auto it = state.results.rbegin(); it != state.results.rend(); ++it) {
    if (PlaysTone(*it))
      return &*it;
  }
  return nullptr;
}

void PressPlay(HWND dialog) {
  TonePlayer* player = State().player;
  if (!player)
    return;
  if (player->Busy()) {
    player->Stop();
  } else if (const JobResult* result = ToneToPlay(dialog)) {
    player->Play(result->details.tone);
  }
  ShowSound(dialog);
}

}  // namespace

void CreateResultsArea(HWND dialog, TonePlayer* player) {
  State().player = player;
  HINSTANCE instance =
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE));
  WNDCLASSA preview_class = {};
  preview_class.lpfnWndProc = PreviewProc;
  preview_class.hInstance = instance;
  preview_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  preview_class.lpszClassName = kPreviewClass;
  RegisterClassA(&preview_class);  // fails harmlessly once registered

  // The grown client area, in the template's own dialog units.
  const RECT grown = ToPixels(dialog, {0, 0, kGrownWidth, kGrownHeight});
  RECT frame = grown;
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)),
                     FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);

  MakeChild(dialog, kPreviewClass, 0, 0, kPreview, kIdResultsPreview);
  MakeChild(dialog, "STATIC", SS_CENTER | SS_NOPREFIX, 0, kCaption,
            kIdResultsCaption);
  MakeChild(dialog, "LISTBOX",
            WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY |
                LBS_NOINTEGRALHEIGHT,
            WS_EX_CLIENTEDGE, kList, kIdResultsList);
  HWND play = MakeChild(dialog, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0,
                        kPlay, kIdResultsPlay);
  if (play) {
    SetWindowTextA(play, "Play");
    EnableWindow(play, FALSE);
  }
  MakeChild(dialog, "STATIC", SS_LEFT | SS_NOPREFIX, 0, kSound,
            kIdResultsSound);
  HWND progress = MakeChild(dialog, "STATIC", SS_LEFT | SS_NOPREFIX, 0,
                            kProgress, kIdResultsProgress);
  if (progress)
    ShowWindow(progress, SW_HIDE);
}

void ShowResult(HWND dialog,
                const JobResult& result,
                const std::string& line) {
  AreaState& state = State();
  HWND list = GetDlgItem(dialog, kIdResultsList);
  if (!list)
    return;
  if (state.results.size() == kShownResults) {
    state.results.pop_front();
    SendMessageA(list, LB_DELETESTRING, 0, 0);
  }
  state.results.push_back(result);
  const LRESULT index =
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // The list scrolls sideways as far as its longest line.
  HDC dc = GetDC(list);
  HGDIOBJ old_font = SelectObject(
      dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  SIZE extent = {};
  GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()),
                        &extent);
  SelectObject(dc, old_font);
  ReleaseDC(list, dc);
  const LRESULT widest = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
  if (extent.cx + 8 > widest)
    SendMessageA(list, LB_SETHORIZONTALEXTENT, extent.cx + 8, 0);
  SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (ShowsLogo(result))
    ShowLogoOfLine(dialog, index);
  if (ToneToPlay(dialog))
    EnableWindow(GetDlgItem(dialog, kIdResultsPlay), TRUE);
}

void ShowProgress(HWND dialog, const std::string& text) {
  HWND progress = GetDlgItem(dialog, kIdResultsProgress);
  if (!progress)
    return;
  SetWindowTextA(progress, text.c_str());
  ShowWindow(progress, text.empty() ? SW_HIDE : SW_SHOW);
}

void StopSound(HWND dialog) {
  if (TonePlayer* player = State().player)
    player->Stop();
  ShowSound(dialog);
}

void ShowSound(HWND dialog) {
  AreaState& state = State();
  if (!state.player)
    return;
  const bool busy = state.player->Busy() != 0;
  if (busy != state.busy) {
    state.busy = busy;
    SetDlgItemTextA(dialog, kIdResultsPlay, busy ? "Stop" : "Play");
  }
  const std::string words = PlayerStateWords(state.player->state());
  if (words != state.sound_words) {
    state.sound_words = words;
    SetDlgItemTextA(dialog, kIdResultsSound, words.c_str());
  }
}

int HandleResultsCommand(HWND dialog, WPARAM wparam) {
  if (LOWORD(wparam) == kIdResultsPlay) {
    if (HIWORD(wparam) == BN_CLICKED)
      PressPlay(dialog);
    return 1;
  }
  if (LOWORD(wparam) != kIdResultsList)
    return 0;
  if (HIWORD(wparam) == LBN_SELCHANGE) {
    ShowLogoOfLine(dialog, SendMessageA(GetDlgItem(dialog, kIdResultsList),
                                        LB_GETCURSEL, 0, 0));
  }
  return 1;
}

}  // namespace brassfinch
