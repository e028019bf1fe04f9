// The converter window for X11 desktops, built with FLTK: a fixed dialog of
// eight controls with the results area below it, every point of which takes
// dropped files.

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ProgramIcon.h"
#include "app/ConvertJob.h"
#include "app/ConverterSession.h"
#include "app/ConverterWindow.h"
#include "app/DialogLayout.h"
#include "app/DroppedUris.h"
#include "platform/cli/CommandOptions.h"
#include "platform/cli/TextOutput.h"
#include "platform/fltk/ResultsArea.h"
#include "platform/fltk/ScreenScale.h"
#include "platform/posix/PosixPlatform.h"

namespace brassfinch {
namespace {

// The layout is kept in dialog units of the dialog's 8-point font. At 96
// DPI one unit is 1.5 pixels across and 1.625 pixels down; each edge is
// rounded to the nearest pixel, so that neighbouring controls still meet.
constexpr int UnitsToX(int units) {
  return (units * 3 + 1) / 2;
}
constexpr int UnitsToY(int units) {
  return (units * 13 + 4) / 8;
}

// Labels at the pixel height of an 8-point font at 96 DPI, in a face with
// the narrow widths the layout was made for; without it fontconfig takes
// its default sans face, and the longer texts run past their boxes. Every
// size here is for 96 DPI and is scaled to the screen (ScreenScale.h).
constexpr Fl_Fontsize kFontSize = 11;
constexpr Fl_Font kFont = FL_FREE_FONT;
constexpr char kFontName[] = " Liberation Sans";
// The caption of the group box starts this far in from the frame's left
// edge, with a little background around it that cuts the frame's top line.
constexpr int kCaptionIndent = 8;
constexpr int kCaptionGap = 2;
constexpr Fl_Boxtype kGroupFrame = FL_FREE_BOXTYPE;
constexpr Fl_Labeltype kCaptionLabel = FL_FREE_LABELTYPE;
// The default button's frames, raised and pressed, inside a dark line.
constexpr Fl_Boxtype kDefaultUp = static_cast<Fl_Boxtype>(FL_FREE_BOXTYPE + 1);
constexpr Fl_Boxtype kDefaultDown =
    static_cast<Fl_Boxtype>(FL_FREE_BOXTYPE + 2);

constexpr int kDialogWidth = BRASSFINCH_DIALOG_WIDTH;
constexpr int kDialogHeight = BRASSFINCH_DIALOG_HEIGHT;

enum class ControlKind { kStatic, kGroupBox, kRadio, kCheckBox, kDefault };

struct ControlTemplate {
  int id;
  ControlKind kind;
  const char* text;
  int x, y, width, height;  // dialog units
};

// In tab order, which is also the order of drawing. "&" marks a control's
// access key: Alt and the letter after it, which is drawn underlined.
// clang-format off
constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::kStatic, "Drop files in this window to convert",
     BRASSFINCH_RECT_DROP_TEXT},
    {-1, ControlKind::kGroupBox, "Output file format",
     BRASSFINCH_RECT_FORMAT_GROUP},
    {kIdAuto, ControlKind::kRadio, "&Auto", BRASSFINCH_RECT_AUTO},
    {kIdGroupGraphic, ControlKind::kRadio, "&Group graphic",
     BRASSFINCH_RECT_GROUP_GRAPHIC},
    {kIdLogo3210, ControlKind::kRadio, "&3210 logo", BRASSFINCH_RECT_LOGO_3210},
    {kIdStartupGraphic, ControlKind::kRadio, "Start&up graphic",
     BRASSFINCH_RECT_STARTUP_GRAPHIC},
    {kIdStretchToFit, ControlKind::kCheckBox, "Stretch to &fit",
     BRASSFINCH_RECT_STRETCH_TO_FIT},
    {kIdClose, ControlKind::kDefault, "&Close", BRASSFINCH_RECT_CLOSE},
};
// clang-format on

struct PixelRect {
  int x, y, width, height;
  constexpr bool operator==(const PixelRect&) const = default;
};

constexpr PixelRect ToPixels(const ControlTemplate& control) {
  return {UnitsToX(control.x), UnitsToY(control.y),
          UnitsToX(control.x + control.width) - UnitsToX(control.x),
          UnitsToY(control.y + control.height) - UnitsToY(control.y)};
}

// A rectangle at 96 DPI scaled to the screen edge by edge, so that
// neighbouring controls still meet.
PixelRect ScaledRect(const PixelRect& r) {
  const int left = ScaledPixels(r.x);
  const int top = ScaledPixels(r.y);
  return {left, top, ScaledPixels(r.x + r.width) - left,
          ScaledPixels(r.y + r.height) - top};
}

static_assert(UnitsToX(kDialogWidth) == 281 && UnitsToY(kDialogHeight) == 172);
static_assert(ToPixels(kControls[5]) == PixelRect{38, 106, 96, 16});
static_assert(ToPixels(kControls[7]) == PixelRect{195, 130, 75, 23});

// The group box's frame: engraved, its top line through the middle of the
// caption's first line.
void DrawGroupFrame(int x, int y, int width, int height, Fl_Color) {
  const int drop = ScaledPixels(kFontSize) / 2;
  fl_draw_box(FL_ENGRAVED_FRAME, x, y + drop, width, height - drop, FL_GRAY);
}

// The group box's caption, on the window's background so that the frame
// line stops on either side of it.
void DrawCaption(const Fl_Label* label,
                 int x,
                 int y,
                 int width,
                 int height,
                 Fl_Align) {
  fl_font(label->font, label->size);
  int text_width = 0, text_height = 0;
  fl_measure(label->value, text_width, text_height, 0);
  fl_color(FL_BACKGROUND_COLOR);
  fl_rectf(x - kCaptionGap, y, text_width + 2 * kCaptionGap, text_height);
  fl_color(label->color);
  fl_draw(label->value, x, y, width, height, FL_ALIGN_TOP_LEFT, nullptr, 0);
}

// The default button: the scheme's button inside a dark line, as dialogs
// mark the button that Enter presses.
void DrawDefaultFrame(Fl_Boxtype inner,
                      int x,
                      int y,
                      int width,
                      int height,
                      Fl_Color color) {
  fl_color(FL_DARK3);
  fl_rect(x, y, width, height);
  fl_draw_box(inner, x + 1, y + 1, width - 2, height - 2, color);
}
void DrawDefaultUp(int x, int y, int width, int height, Fl_Color color) {
  DrawDefaultFrame(FL_UP_BOX, x, y, width, height, color);
}
void DrawDefaultDown(int x, int y, int width, int height, Fl_Color color) {
  DrawDefaultFrame(FL_DOWN_BOX, x, y, width, height, color);
}

void MeasureCaption(const Fl_Label* label, int& width, int& height) {
  fl_font(label->font, label->size);
  width = height = 0;
  fl_measure(label->value, width, height, 0);
}

bool IsEnter(int key) {
  return key == FL_Enter || key == FL_KP_Enter;
}

// A plain push button that Enter presses as a dialog's default button:
// while it has the focus itself or no control has it. A push button that
// has the focus is pressed instead; on any other control (a radio button,
// a check box, a choice, the list) Enter presses nothing.
class DefaultButton : public Fl_Button {
 public:
  using Fl_Button::Fl_Button;
  int handle(int event) override {
    if (event == FL_SHORTCUT && IsEnter(Fl::event_key())) {
      Fl_Widget* focus = Fl::focus();
      Fl_Button* pressed = this;
      if (focus && focus != this && focus != window()) {
        auto* button = dynamic_cast<Fl_Button*>(focus);
        if (!button || dynamic_cast<Fl_Light_Button*>(focus) ||
            button->type() != FL_NORMAL_BUTTON || !button->active_r()) {
          return 0;
        }
        pressed = button;
      }
      if (pressed == this)
        simulate_key_action();
      pressed->do_callback();
      return 1;
    }
    return Fl_Button::handle(event);
  }
};

// Asks `question` in a small window of its own over `owner`, which waits
// for the answer: 1 for "Yes" (Alt+Y), 0 for "No" (Alt+N, Enter, Escape
// and the close box).
int AskYesNo(const Fl_Window& owner, const std::string& question) {
  const Fl_Fontsize font_size = ScaledPixels(kFontSize);
  fl_font(kFont, font_size);
  int text_width = 0, text_height = 0;
  fl_measure(question.c_str(), text_width, text_height, 0);
  const int margin = ScaledPixels(12);
  const int button_width = ScaledPixels(75);
  const int button_height = ScaledPixels(23);
  const int gap = ScaledPixels(6);
  const int width = std::max(text_width, 2 * button_width + gap) + 2 * margin;
  const int height = 3 * margin + text_height + button_height;
  Fl_Double_Window window(width, height, owner.label());
  Fl_Box text(margin, margin, width - 2 * margin, text_height,
              question.c_str());
  text.align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
  const int button_y = height - margin - button_height;
  // "No" first: the focus starts on it, and Enter gives no.
  DefaultButton no(width - margin - button_width, button_y, button_width,
                   button_height, "&No");
  Fl_Button yes(width - margin - 2 * button_width - gap, button_y, button_width,
                button_height, "&Yes");
  no.box(kDefaultUp);
  no.down_box(kDefaultDown);
  int answer = 0;
  auto answered = [](Fl_Widget* widget, void* data) {
    *static_cast<int*>(data) = 1;
    widget->window()->hide();
  };
  auto not_answered = [](Fl_Widget* widget, void*) {
    (widget->window() ? widget->window() : widget->as_window())->hide();
  };
  yes.callback(answered, &answer);
  no.callback(not_answered);
  window.callback(not_answered);
  for (Fl_Widget* widget :
       {static_cast<Fl_Widget*>(&text), static_cast<Fl_Widget*>(&no),
        static_cast<Fl_Widget*>(&yes)}) {
    widget->labelfont(kFont);
    widget->labelsize(font_size);
  }
  window.end();
  window.set_modal();
  window.position(owner.x() + (owner.w() - width) / 2,
                  owner.y() + (owner.h() - height) / 2);
  window.show();
  while (window.shown())
    Fl::wait();
  return answer;
}

// POSIX files, and the bell of the display rather than of a terminal. Jobs
// run on the queue's thread, and the display is the window thread's: the
// bell is rung there.
class DisplayPlatform : public PosixPlatform {
 public:
  void Beep() override { Fl::awake(RingBell, nullptr); }

 private:
  static void RingBell(void*) { fl_beep(FL_BEEP_DEFAULT); }
};

// Every event passes here before FLTK hands it on. FLTK gives a drop
// (FL_DND_RELEASE) to Fl::belowmouse(), the widget it last found under the
// pointer, rather than to the window the drop is over. A drag carried by
// the pointer ends with the drag source letting go of its pointer grab,
// and the crossing event that this makes reaches the window between the
// last drag position and the drop: FLTK turns it into FL_ENTER and FL_MOVE,
// whose handling points Fl::belowmouse() at the control under the pointer,
// and the control refuses the drop. The windows of this program take drops
// wherever they land, so the drop goes to the window itself; it also
// receives the dropped text that follows.
//
// Access keys need Alt: FLTK would also take a letter typed alone as the
// shortcut of the control under the pointer, or of any other, wherever the
// focus is. No control of these windows takes typed text, so such a
// letter is not handed on at all, unless a text field has the focus (in
// the toolkit's own file chooser).
int DispatchEvent(int event, Fl_Window* window) {
  if (event == FL_DND_RELEASE && window)
    Fl::belowmouse(window);
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) &&
      !dynamic_cast<Fl_Input_*>(Fl::focus()) &&
      !Fl::event_state(FL_ALT | FL_CTRL | FL_META) && Fl::event_length() == 1 &&
      static_cast<unsigned char>(Fl::event_text()[0]) > ' ') {
    return 0;
  }
  return Fl::handle_(event, window);
}

class FltkConverterWindow : public Fl_Double_Window, public ConverterWindow {
 public:
  // A view of `session`, which outlives the window.
  explicit FltkConverterWindow(ConverterSession& session);
  ~FltkConverterWindow() override;

  int IsDlgButtonChecked(int control_id) const override;
  Platform& platform() override { return session_.platform(); }
  int handle(int event) override;
  // Queues files as one drop, with the controls as they are now.
  void QueueDrop(std::vector<std::string> paths);
  // Sets the controls to the output choice and "Stretch to fit" of
  // `settings`.
  void ShowSettings(const JobRequest& settings);

 private:
  static void EndDialog(Fl_Widget* widget, void* window);
  // Shows the results that arrived, the progress of the queue and the
  // state of the sound, every kTickSeconds.
  static void Tick(void* window);
  void ConvertDroppedText();

  static constexpr double kTickSeconds = 0.1;

  ConverterSession& session_;
  struct CheckControl {
    int id;
    Fl_Button* button;
  };
  std::vector<CheckControl> checks_;
  std::unique_ptr<ResultsArea> results_;
};

FltkConverterWindow::FltkConverterWindow(ConverterSession& session)
    : Fl_Double_Window(
          ScaledPixels(ResultsArea::WindowWidth(UnitsToX(kDialogWidth))),
          ScaledPixels(ResultsArea::WindowHeight(UnitsToY(kDialogHeight))),
          "Brassfinch file converter"),
      session_(session) {
  Fl::scheme("gtk+");
  Fl::set_font(kFont, kFontName);
  // FLTK sets a left-aligned inside label 3 pixels in from the box's inner
  // edge; the frame's inner edge lies the rest of the caption's indent in.
  const int indent = ScaledPixels(kCaptionIndent) - 3;
  Fl::set_boxtype(kGroupFrame, DrawGroupFrame, indent, 0, 2 * indent, 0);
  Fl::set_labeltype(kCaptionLabel, DrawCaption, MeasureCaption);
  Fl::set_boxtype(kDefaultUp, DrawDefaultUp, 3, 3, 6, 6);
  Fl::set_boxtype(kDefaultDown, DrawDefaultDown, 3, 3, 6, 6);
  const Fl_Fontsize font_size = ScaledPixels(kFontSize);

  for (const ControlTemplate& control : kControls) {
    const PixelRect r = ScaledRect(ToPixels(control));
    Fl_Widget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::kStatic: {
        // One line, never cut: a face wider than the template's runs on
        // into the empty space to its right, and the box runs on with it
        // (up to the dialog's right edge), so that any redraw of that
        // space draws the words too.
        fl_font(kFont, font_size);
        int text_width = 0, text_height = 0;
        fl_measure(control.text, text_width, text_height, 0);
        const int room = ScaledPixels(UnitsToX(kDialogWidth)) - r.x;
        const int width =
            std::max(r.width, std::min(text_width + font_size / 2, room));
        widget = new Fl_Box(r.x, r.y, width, r.height, control.text);
        widget->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
        break;
      }
      case ControlKind::kGroupBox:
        widget =
            new Fl_Box(kGroupFrame, r.x, r.y, r.width, r.height, control.text);
        widget->labeltype(kCaptionLabel);
        widget->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
        break;
      case ControlKind::kRadio:
      case ControlKind::kCheckBox: {
        Fl_Button* button =
            control.kind == ControlKind::kRadio
                ? static_cast<Fl_Button*>(new Fl_Round_Button(
                      r.x, r.y, r.width, r.height, control.text))
                : new Fl_Check_Button(r.x, r.y, r.width, r.height,
                                      control.text);
        // Sibling radio buttons exclude each other by themselves; neither
        // kind of control starts any work.
        if (control.kind == ControlKind::kRadio)
          button->type(FL_RADIO_BUTTON);
        button->when(FL_WHEN_NEVER);
        checks_.push_back({control.id, button});
        widget = button;
        break;
      }
      case ControlKind::kDefault: {
        // The default button: Enter presses it wherever the focus is.
        Fl_Button* button =
            new DefaultButton(r.x, r.y, r.width, r.height, control.text);
        button->box(kDefaultUp);
        button->down_box(kDefaultDown);
        button->callback(EndDialog, this);
        widget = button;
        break;
      }
    }
    widget->labelfont(kFont);
    widget->labelsize(font_size);
  }
  results_ = std::make_unique<ResultsArea>(
      UnitsToX(kDialogWidth), UnitsToY(kDialogHeight), ScaledPixels, kFont,
      font_size, session_, *this);
  end();

  for (const CheckControl& check : checks_) {
    if (check.id == kIdAuto)
      check.button->setonly();
  }
  // Escape and the window manager's close box end the dialog too.
  callback(EndDialog, this);
  xclass("brassfinch");
  // The desktop entry's picture; the window keeps a copy of it.
  const Fl_PNG_Image program_icon(nullptr, kProgramIconPng,
                                  static_cast<int>(sizeof kProgramIconPng));
  icon(&program_icon);
  size_range(w(), h(), w(), h());
  int area_x, area_y, area_width, area_height;
  Fl::screen_work_area(area_x, area_y, area_width, area_height, 0);
  position(area_x + (area_width - w()) / 2, area_y + (area_height - h()) / 2);
  Fl::add_timeout(kTickSeconds, Tick, this);
}

int FltkConverterWindow::IsDlgButtonChecked(int control_id) const {
  for (const CheckControl& check : checks_) {
    if (check.id == control_id)
      return check.button->value() ? 1 : 0;
  }
  // The results area's "Picture" row.
  return results_ ? std::max(results_->IsChecked(control_id), 0) : 0;
}

int FltkConverterWindow::handle(int event) {
  switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
      // The window itself takes every drop, wherever it lands: the
      // controls, which refuse drops, are never asked (see DispatchEvent).
      Fl::belowmouse(this);
      return 1;
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
      return 1;
    case FL_PASTE:
      ConvertDroppedText();
      return 1;
    default:
      return Fl_Double_Window::handle(event);
  }
}

void FltkConverterWindow::ConvertDroppedText() {
  // The dropped text belongs to FLTK and lasts only for this event: take a
  // copy before any conversion runs.
  const char* text = Fl::event_text();
  const int length = Fl::event_length();
  std::string list;
  if (text && length > 0)
    list.assign(text, static_cast<size_t>(length));
  std::vector<std::string> paths;
  ParseDroppedUriList(list.data(), list.size(), &paths);
  // The files are queued and the drop is over: FLTK tells the source so as
  // soon as this returns, while the queue converts them in turn.
  QueueDrop(std::move(paths));
}

void FltkConverterWindow::QueueDrop(std::vector<std::string> paths) {
  // The controls as they are now hold for every file of this drop.
  results_->Show(session_.Drop(std::move(paths), ReadJobSettings(*this),
                               ConverterSession::Clock::now()));
}

void FltkConverterWindow::ShowSettings(const JobRequest& settings) {
  const int chosen = ControlIdForChoice(settings.choice);
  for (const CheckControl& check : checks_) {
    if (check.id == chosen)
      check.button->setonly();
    else if (check.id == kIdStretchToFit)
      check.button->value(settings.stretch ? 1 : 0);
  }
}

FltkConverterWindow::~FltkConverterWindow() {
  Fl::remove_timeout(Tick, this);
}

void FltkConverterWindow::Tick(void* data) {
  auto* window = static_cast<FltkConverterWindow*>(data);
  window->results_->Show(window->session_.Tick(ConverterSession::Clock::now()));
  Fl::repeat_timeout(kTickSeconds, Tick, data);
}

void FltkConverterWindow::EndDialog(Fl_Widget*, void* data) {
  auto* window = static_cast<FltkConverterWindow*>(data);
  // Files still to convert: the person says whether to leave them.
  const std::string question = window->session_.CloseQuestion();
  if (!question.empty() && !AskYesNo(*window, question))
    return;
  // The queue stops before the window goes: once it is gone, no file is
  // converted.
  window->session_.Close();
  window->hide();
}

}  // namespace
}  // namespace brassfinch

int main(int argc, char** argv) {
  using brassfinch::kWindowProgram;
  // The program's own options, read before any window or display is
  // touched: "--help" and "--version" print and end there.
  brassfinch::CommandLine command;
  std::string error, why;
  if (!brassfinch::ParseCommandLine(
          kWindowProgram, std::vector<std::string>(argv + 1, argv + argc),
          &command, &error)) {
    brassfinch::WriteText(
        brassfinch::TextStream::kError,
        "brassfinch: " + error + "\n" + brassfinch::UsageText(kWindowProgram),
        &why);
    return 2;
  }
  if (command.help || command.version) {
    const std::string text = command.help
                                 ? brassfinch::HelpText(kWindowProgram)
                                 : brassfinch::VersionText(kWindowProgram);
    return brassfinch::WriteText(brassfinch::TextStream::kOutput, text, &why)
               ? 0
               : 2;
  }
  brassfinch::KeepToolkitOptionsInMemory();
  brassfinch::ReadScreenScale();
  // No larger than the screen's work area holds.
  brassfinch::FitScreenScale(
      brassfinch::ResultsArea::WindowWidth(
          brassfinch::UnitsToX(brassfinch::kDialogWidth)),
      brassfinch::ResultsArea::WindowHeight(
          brassfinch::UnitsToY(brassfinch::kDialogHeight)));
  // Lets the queue's thread wake the window's (Fl::awake).
  Fl::lock();
  Fl::event_dispatch(brassfinch::DispatchEvent);
  brassfinch::DisplayPlatform platform;
  // Ringtones play through the desktop's sound server, reached from the
  // player's thread only: the window never waits on it. Each finished file
  // wakes the window's thread.
  brassfinch::ConverterSession session(
      platform, brassfinch::MakeNativeSoundOutput(), [] { Fl::awake(); });
  brassfinch::FltkConverterWindow window(session);
  window.ShowSettings(command.settings);
  window.show();
  // Files named on the command line ("Open with") are one drop, converted
  // with the settings the window starts with.
  if (!command.files.empty())
    window.QueueDrop(std::move(command.files));
  Fl::run();
  // Closed: the file under way is abandoned at its next block of rows and
  // no other is started.
  session.Close();
  return 0;
}
