#ifndef BRASSFINCH_PLATFORM_FLTK_RESULTS_AREA_H_
#define BRASSFINCH_PLATFORM_FLTK_RESULTS_AREA_H_

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Widget.H>

#include <deque>
#include <string>

#include "app/JobRequest.h"
#include "app/ResultText.h"
#include "app/TonePlayer.h"

namespace brassfinch {

// Every widget here is passive towards drops: it returns 0 for FL_DND_ENTER,
// FL_DND_DRAG, FL_DND_LEAVE, FL_DND_RELEASE and FL_PASTE, so that the window
// around it decides, as for any point of the window, how a drop is taken.

// A logo as the handset shows it: the whole logical size at the largest
// whole zoom that fits, the background green (red 0x66, green 0xCC, blue
// 0x66), pixels that are on black, centred in the widget.
class LogoPreview : public Fl_Widget {
 public:
  LogoPreview(int x, int y, int width, int height);

  void ShowLogo(const LogoDetails& logo);
  // The zoom at which the current logo is drawn; 0 with none.
  int Zoom() const;
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  bool has_logo_ = false;
  LogoDetails logo_;
};

// The list of result lines; Fl_Hold_Browser that leaves drops, and Enter,
// to the window.
class ResultsList : public Fl_Hold_Browser {
 public:
  ResultsList(int x, int y, int width, int height);
  int handle(int event) override;
};

// The results area of the converter window: the preview of the last logo
// with its kind and size in words beside the dialog's controls, under it a
// "Play" button with the state of the sound, and below them the list of
// results, newest last, and a progress line that is shown only while the
// window says so. Its widgets go into the window being built, which owns
// them.
class ResultsArea {
 public:
  // The window that holds the dialog of `dialog_width` x `dialog_height`
  // pixels and this area, at 96 DPI.
  static int WindowWidth(int dialog_width);
  static int WindowHeight(int dialog_height);

  // Makes the widgets beside and below a dialog of that size. `scale`
  // turns a 96 DPI length into the screen's; text is drawn in `font` at
  // `font_size` pixels, already scaled.
  // Ringtones play through `player`, which outlives the area.
  ResultsArea(int dialog_width,
              int dialog_height,
              int (*scale)(int),
              Fl_Font font,
              Fl_Fontsize font_size,
              TonePlayer& player);
  virtual ~ResultsArea() = default;

  // Appends a result's line, scrolls to it, and shows its logo in the
  // preview when one was written.
  void AddResult(const JobResult& result, const std::string& line);
  // Shows `text` on the progress line; an empty text hides the line.
  void ShowProgress(const std::string& text);

  // Ends the sound, as a new drop does.
  void StopSound();
  // Shows how the sound is doing: "Stop" while it plays, "Play" once it is
  // over, and the player's words beside. Called on the window's timer.
  void ShowSound();

  const LogoPreview& preview() const { return *preview_; }

 private:
  static void OnSelect(Fl_Widget* widget, void* area);
  // Shows the logo of the result on list line `line` (from 1), if it has
  // one.
  void ShowLogoOfLine(int line);
  static void OnPlay(Fl_Widget* widget, void* area);
  // The result whose ringtone Play plays: the one on the selected line,
  // else the last ringtone written; null when there is none.
  const JobResult* ToneToPlay() const;

  LogoPreview* preview_;
  Fl_Box* caption_;
  ResultsList* list_;
  Fl_Box* progress_;
  Fl_Button* play_;
  Fl_Box* sound_;
  TonePlayer& player_;
  std::string sound_text_;
  std::string progress_text_;
  // The results in the order of the list's lines.
  std::deque<JobResult> results_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_FLTK_RESULTS_AREA_H_
