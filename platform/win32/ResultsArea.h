#ifndef BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_
#define BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_

#include <windows.h>

#include <string>

#include "app/ConvertJob.h"

namespace brassfinch {

// The results area of the converter dialog, made at run time beside and
// below the controls of the dialog's template, which stays as it is: the
// preview of the last logo with its kind and size in words, the list of
// results, newest last, and a progress line shown only while there is
// progress to show. One dialog per program, so the area's state is the
// program's.

// Child control ids of the area, clear of the template's.
enum ResultsControlId : int {
  kIdResultsPreview = 2001,
  kIdResultsCaption = 2002,
  kIdResultsList = 2003,
  kIdResultsProgress = 2004,
};

// Grows the dialog, centred again, and makes the area's controls in it.
// Call once, on WM_INITDIALOG.
void CreateResultsArea(HWND dialog);

// Appends a result's line, scrolls to it, and shows its logo in the preview
// when one was written.
void ShowResult(HWND dialog, const JobResult& result, const std::string& line);

// Shows `text` on the progress line; an empty text hides the line.
void ShowProgress(HWND dialog, const std::string& text);

// Handles the area's part of WM_COMMAND (a line chosen in the list); 1 when
// the command was the area's.
int HandleResultsCommand(HWND dialog, WPARAM wparam);

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_WIN32_RESULTS_AREA_H_
