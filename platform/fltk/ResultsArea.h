#ifndef BRASSFINCH_PLATFORM_FLTK_RESULTS_AREA_H_
#define BRASSFINCH_PLATFORM_FLTK_RESULTS_AREA_H_

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Widget.H>

#include <string>

#include "app/ConverterSession.h"
#include "app/ConverterWindow.h"
#include "app/ResultsList.h"

namespace brassfinch {

// Every widget here is passive towards drops: it returns 0 for FL_DND_ENTER,
// FL_DND_DRAG, FL_DND_LEAVE, FL_DND_RELEASE and FL_PASTE, so that the window
// around it decides, as for any point of the window, how a drop is taken.

// A logo as the handset shows it: the whole logical size at the largest
// whole zoom that fits, the background green (red 0x66, green 0xCC, blue
// 0x66), pixels that are on black, centred in the widget.
// It draws the logo that `results` shows, which outlives it.
class LogoPreview : public Fl_Widget {
 public:
  LogoPreview(int x, int y, int width, int height, const ResultsList& results);

  // The zoom at which the current logo is drawn; 0 with none.
  int Zoom() const;
  int handle(int event) override;

 protected:
  void draw() override;

 private:
  const ResultsList& results_;
};

// A label whose access key (Alt and the letter after its "&") puts the
// focus on `target`, the control it names.
class AccessLabel : public Fl_Box {
 public:
  AccessLabel(int x, int y, int width, int height, const char* label);
  int handle(int event) override;

  Fl_Widget* target = nullptr;
};

class ResultsArea;

// The list of result lines; Fl_Hold_Browser that leaves drops, and Enter,
// to the window. A right click chooses the line under the pointer and
// offers in a menu "Copy" (also Ctrl+C) of that line, "Copy all",
// "Not converted only" and "Save as...". The pointer resting on a line
// shows its file's whole path in a tooltip.
class ResultLines : public Fl_Hold_Browser {
 public:
  ResultLines(int x, int y, int width, int height, ResultsArea& area);
  int handle(int event) override;

 private:
  // The tooltip for the line under the pointer, if any.
  void ShowWholePath();
  void OfferMenu();

  ResultsArea& area_;
  // The tooltip's text, which must outlive it.
  std::string tip_;
};

// The results area of the converter window, a view of the window's
// session: the preview of the logo it shows with its kind and size in
// words beside the dialog's controls, under it a "Play" button with the
// state of the sound, and below them the list of results, newest last, and
// a progress line shown only while there is progress. Its widgets go into
// the window being built, which owns them.
class ResultsArea {
 public:
  // The window that holds the dialog of `dialog_width` x `dialog_height`
  // pixels and this area, at 96 DPI.
  static int WindowWidth(int dialog_width);
  static int WindowHeight(int dialog_height);

  // Makes the widgets beside and below a dialog of that size. `scale`
  // turns a 96 DPI length into the screen's; text is drawn in `font` at
  // `font_size` pixels, already scaled. `session`, which outlives the
  // area, is what it shows and what it tells of the person's choices.
  ResultsArea(int dialog_width,
              int dialog_height,
              int (*scale)(int),
              Fl_Font font,
              Fl_Fontsize font_size,
              ConverterSession& session,
              const ConverterWindow& window);
  virtual ~ResultsArea() = default;

  // Redraws what `changes` names, from the session.
  void Show(const SessionChanges& changes);

  const LogoPreview& preview() const { return *preview_; }
  // The "Picture" row's controls as check states of the dialog's ids
  // (kIdRenderFloyd, kIdPlaceFit, kIdInvert, ...); -1 for an id it has
  // not.
  int IsChecked(int control_id) const;

  // "Save as...": the system's save dialog for the chosen line, offering
  // the types it can be saved as, then the save, and the line saying what
  // was saved.
  void SaveChosen();
  // Copy: the chosen line, or every line shown, on the clipboard as text.
  void Copy(bool all);
  // "Not converted only" turned on or off.
  void ShowNotConvertedOnly(bool only);
  // The person chose line `line` of the list (from 0; -1 for none).
  void Choose(int line);
  const ConverterSession& session() const { return session_; }

 private:
  static void OnSelect(Fl_Widget* widget, void* area);
  static void OnPlay(Fl_Widget* widget, void* area);
  static void OnConvertAgain(Fl_Widget* widget, void* area);
  static void OnSave(Fl_Widget* widget, void* area);
  // Makes "Save as..." usable exactly when the chosen line has something
  // to save.
  void UpdateSave();
  // Sets a box's label, and repaints the window behind it: the box draws
  // no background of its own.
  static void Relabel(Fl_Widget* box, const std::string& text);

  ConverterSession& session_;
  const ConverterWindow& window_;
  LogoPreview* preview_;
  AccessLabel* picture_label_;
  Fl_Choice* rendering_;
  Fl_Choice* placement_;
  Fl_Check_Button* invert_;
  Fl_Button* again_;
  Fl_Box* caption_;
  ResultLines* list_;
  Fl_Box* progress_;
  Fl_Button* play_;
  Fl_Button* save_;
  Fl_Box* sound_;
};

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_FLTK_RESULTS_AREA_H_
