#ifndef BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_
#define BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_

#include <windows.h>

#include "app/ConverterSession.h"

namespace brassfinch {

// The results area of the converter dialog, a view of the dialog's
// session, made at run time beside and below the controls of the dialog's
// template, which stays as it is: the preview of the logo the session
// shows with its kind and size in words, a "Play" button with the state of
// the sound beside it, the "Picture" row (the rendering, the placement,
// "Invert" and "Convert again"), the list of results, newest last, and a
// progress line shown only while there is progress to show. The area keeps
// no state of its own: whatever it draws comes from the session, and the
// row's choices are read from its controls once per drop.

// Child control ids of the area, clear of the template's.
enum ResultsControlId : int {
  kIdResultsPreview = 2001,
  kIdResultsCaption = 2002,
  kIdResultsList = 2003,
  kIdResultsProgress = 2004,
  kIdResultsPlay = 2005,
  kIdResultsSound = 2006,
  kIdResultsSave = 2007,
  kIdResultsRendering = 2008,  // Threshold, Floyd-Steinberg, ...
  kIdResultsPlacement = 2009,  // Stretch, Fit, Fill
  kIdResultsPictureLabel = 2010,
  // "Invert" and "Convert again" have the window's own ids, kIdInvert and
  // kIdConvertAgain.
};

// The session a dialog shows, kept in its DWLP_USER; null before
// WM_INITDIALOG stored it.
inline ConverterSession* SessionOf(HWND dialog) {
  return reinterpret_cast<ConverterSession*>(
      GetWindowLongPtrW(dialog, DWLP_USER));
}

// Grows the dialog, centred again, and makes the area's controls in it.
// Call once, on WM_INITDIALOG, after the session is stored.
void CreateResultsArea(HWND dialog);

// The "Picture" row's choices as check states of the window's ids
// (kIdRenderFloyd, kIdPlaceFit, kIdInvert, ...): 1 or 0; -1 for an id the
// row does not have.
int PictureRowChecked(HWND dialog, int control_id);

// Redraws what `changes` names, from the dialog's session.
void ShowChanges(HWND dialog, const SessionChanges& changes);

// Handles the area's part of WM_COMMAND (a line chosen in the list, Play
// or Stop pressed, "Save as..." pressed); 1 when the command was the area's.
int HandleResultsCommand(HWND dialog, WPARAM wparam);

// Handles WM_CONTEXTMENU over the list: the line under the pointer is
// chosen and a menu offers "Save as..." and "Copy" for it, "Copy all" and
// "Not converted only". 1 when the message was for the list. Ctrl+C in
// the list copies the chosen line too, and the pointer resting on a line
// shows its file's whole path in a tooltip.
int HandleResultsContextMenu(HWND dialog, WPARAM wparam, LPARAM lparam);

// Copy: the chosen line, or with `all` every line shown, on the clipboard
// as text.
void CopyLines(HWND dialog, bool all);

// "Save as...": the system's save dialog for the chosen line, offering the
// types it can be saved as, then the save, and the line saying what was
// saved.
void SaveChosen(HWND dialog);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_
