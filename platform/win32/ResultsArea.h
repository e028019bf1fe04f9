#ifndef BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_
#define BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_

#include <windows.h>

#include <string>

#include "app/ConvertJob.h"
#include "app/TonePlayer.h"

namespace brassfinch {

// The results area of the converter dialog, made at run time beside and
// below the controls of the dialog's template, which stays as it is: the
// preview of the last logo with its kind and size in words, a "Play" button
// with the state of the sound beside it, the list of results, newest last,
// and a progress line shown only while there is progress to show. One dialog per program, so the area's state is the
// program's.

// Child control ids of the area, clear of the template's.
enum ResultsControlId : int {
  kIdResultsPreview = 2001,
  kIdResultsCaption = 2002,
  kIdResultsList = 2003,
  kIdResultsProgress = 2004,
  kIdResultsPlay = 2005,
  kIdResultsSound = 2006,
};

// Grows the dialog, centred again, and makes the area's controls in it.
// Call once, on WM_INITDIALOG. Ringtones play through `player`, which
// outlives the dialog.
void CreateResultsArea(HWND dialog, TonePlayer* player);

// Appends a result's line, scrolls to it, and shows its logo in the preview
// when one was written.
void ShowResult(HWND dialog, const JobResult& result, const std::string& line);

// Shows `text` on the progress line; an empty text hides the line.
void ShowProgress(HWND dialog, const std::string& text);

// Ends the sound, as a new drop does.
void StopSound(HWND dialog);
// Shows how the sound is doing: "Stop" on the button while it plays,
// "Play" once it is over, and the player's words beside. Called on the
// dialog's timer.
void ShowSound(HWND dialog);

// Handles the area's part of WM_COMMAND (a line chosen in the list, Play
// or Stop pressed); 1 when the command was the area's.
int HandleResultsCommand(HWND dialog, WPARAM wparam);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_
