/*
 * Builds the converter window's results widgets with FLTK and keeps them in step with a
 * ConverterSession, which holds the state they show. Callbacks and list events pass a person's
 * action to the session, and the SessionChanges it returns goes to Show, which updates the widgets
 * its flags name. Copying stands apart: it reads text from the results and changes no widget. The
 * list widget counts lines from 1 and the session from 0, so each crossing between them adds or
 * takes away one. The constructor fixes positions from 96 DPI lengths, and the widgets hold plain
 * pointers and references back to the area and the session.
 */
#include "platform/fltk/ResultsArea.h"

#include "app/ConvertJob.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

namespace brassfinch {
namespace {

// The layout at 96 DPI, in pixels. The preview, right of the dialog, fits
// an 84 x 48 logo at zoom 2 and a 72 x 14 or 72 x 28 one at zoom 3; below
// its caption the Play button and the state of the sound; the list and the
// progress line run below the dialog across the window.
constexpr int kMargin = 15;
constexpr int kPreviewGap = 9;  // from the dialog's right edge
constexpr int kPreviewTop = 8;
constexpr int kPreviewWidth = 251;
constexpr int kPreviewHeight = 104;
constexpr int kCaptionHeight = 16;
constexpr int kPlayGap = 4;  // above the button
constexpr int kPlayWidth = 56;
constexpr int kPlayHeight = 24;
constexpr int kSaveGap = 6;  // between Play and "Save as..."
constexpr int kSaveWidth = 72;
constexpr int kSoundGap = 6;  // between the buttons and the words
// The "Picture" row between the dialog and the list: its label, the
// rendering, the placement, "Invert" and "Convert again".
constexpr int kPictureHeight = 24;
constexpr int kPictureGap = 4;  // below it
constexpr int kPictureLabelWidth = 48;
constexpr int kRenderingWidth = 124;
constexpr int kPlacementWidth = 72;
constexpr int kInvertWidth = 64;
constexpr int kAgainWidth = 110;
constexpr int kRowGap = 8;
constexpr int kListHeight = 150;
constexpr int kProgressGap = 2;
constexpr int kProgressHeight = 16;
constexpr int kBottomMargin = 6;

// The preview's frame takes this many pixels on each side.
constexpr int kFrame = 2;
// The two logo sizes people check most are shown at least twice as large.
static_assert(PreviewZoom(72,
                          14,
                          kPreviewWidth - 2 * kFrame,
                          kPreviewHeight - 2 * kFrame) >= 2 &&
              PreviewZoom(84,
                          48,
                          kPreviewWidth - 2 * kFrame,
                          kPreviewHeight - 2 * kFrame) >= 2 &&
              PreviewZoom(72,
                          28,
                          kPreviewWidth - 2 * kFrame,
                          kPreviewHeight - 2 * kFrame) >= 3);

// FL_PASTE belongs here because FLTK delivers the dropped text as a paste after FL_DND_RELEASE. A
// widget that took it would keep the drop from the window.
bool IsDropEvent(int event) {
  return event == FL_DND_ENTER || event == FL_DND_DRAG ||
         event == FL_DND_LEAVE || event == FL_DND_RELEASE || event == FL_PASTE;
}

}  // namespace

LogoPreview::LogoPreview(int x,
                         int y,
                         int width,
                         int height,
                         const ResultsList& results)
    : Fl_Widget(x, y, width, height), results_(results) {
  box(FL_DOWN_FRAME);
}

// The frame is taken off both sides first. At 96 DPI that leaves 251 - 4 = 247 by 104 - 4 = 100
// pixels, so an 84 x 48 logo gets zoom 2, since 3 x 48 = 144 would be too high.
int LogoPreview::Zoom() const {
  return results_.ShownZoom(w() - 2 * kFrame, h() - 2 * kFrame);
}

int LogoPreview::handle(int event) {
  if (IsDropEvent(event))
    return 0;
  return Fl_Widget::handle(event);
}

void LogoPreview::draw() {
  // A frame-type box draws only its edges. Without this fill the previous logo would show around a
  // smaller one, or stay when there is none.
  fl_color(FL_BACKGROUND_COLOR);
  fl_rectf(x(), y(), w(), h());
  draw_box();
  const int zoom = Zoom();
  if (zoom == 0)
    return;
  // The pointer may be followed only after the return above, as zoom 0 means there is no logo to
  // draw.
  const LogoDetails& logo = *results_.ShownLogo();
  const int width = logo.width * zoom;
  const int height = logo.height * zoom;
  // Centres the zoomed logo in the whole widget. A 72 x 28 logo at zoom 3 is 216 x 84, so in a 251
  // x 104 widget it starts (251 - 216) / 2 = 17 pixels in and 10 down.
  const int left = x() + (w() - width) / 2;
  const int top = y() + (h() - height) / 2;
  // Keeps the drawing off the frame. The clip goes on FLTK's stack, so a return added before
  // fl_pop_clip would leave it in force for widgets drawn later.
  fl_push_clip(x() + kFrame, y() + kFrame, w() - 2 * kFrame, h() - 2 * kFrame);
  fl_color(fl_rgb_color(0x66, 0xCC, 0x66));
  fl_rectf(left, top, width, height);
  fl_color(FL_BLACK);
  // Runs of pixels that are on, one rectangle each.
  ForEachOnRun(logo, [&](int32_t row, int32_t first, int32_t end) {
    // `end` is one past the run's last pixel. At zoom 3, a run from 3 to 7 in row 2 becomes a
    // rectangle 9 pixels right and 6 down, 12 wide and 3 high.
    fl_rectf(left + first * zoom, top + row * zoom, (end - first) * zoom, zoom);
  });
  fl_pop_clip();
}

AccessLabel::AccessLabel(int x, int y, int width, int height, const char* label)
    : Fl_Box(x, y, width, height, label) {
  // With this flag FLTK underlines the letter after "&" instead of drawing the sign, and
  // test_shortcut() matches that letter; without it the test fails.
  set_flag(SHORTCUT_LABEL);
}

int AccessLabel::handle(int event) {
  // test_shortcut() also accepts the bare letter, so Alt is checked separately; otherwise a plain
  // "r" that no other widget used would move the focus. active_r() also covers a target inside an
  // inactive group, which could not take the focus.
  if (event == FL_SHORTCUT && target && target->active_r() &&
      Fl::event_state(FL_ALT) && test_shortcut()) {
    target->take_focus();
    return 1;
  }
  return Fl_Box::handle(event);
}

ResultLines::ResultLines(int x, int y, int width, int height, ResultsArea& area)
    : Fl_Hold_Browser(x, y, width, height), area_(area) {
  // File names are shown as they are: no "@" formatting, no columns.
  format_char(0);
  column_char(0);
}

void ResultLines::ShowWholePath() {
  void* item = find_item(Fl::event_y());
  const int line = item ? lineno(item) : 0;
  const ResultsList& results = area_.session().results();
  if (line < 1 || static_cast<size_t>(line) > results.size()) {
    // Entering an area with no text takes down a tooltip left from another line.
    Fl_Tooltip::enter_area(this, 0, 0, 0, 0, nullptr);
    return;
  }
  tip_ = results.WholePath(static_cast<size_t>(line - 1));
  // The line's rectangle, from the list's top left corner: lines are all
  // of one height.
  int list_x, list_y, list_width, list_height;
  bbox(list_x, list_y, list_width, list_height);
  const int height = item_height(item);
  const int top = list_y - y() + (line - 1) * height - position();
  Fl_Tooltip::enter_area(this, list_x - x(), top, list_width, height,
                         tip_.empty() ? nullptr : tip_.c_str());
}

void ResultLines::OfferMenu() {
  // The line under the pointer is chosen first, as a left click would.
  void* item = find_item(Fl::event_y());
  if (item) {
    // select() moves only the highlight. do_callback() then goes through OnSelect, so the session
    // has the same line chosen before the menu's states are read from it.
    select(lineno(item));
    do_callback();
  }
  const ConverterSession& session = area_.session();
  // A click below the last line leaves an earlier choice standing, but the menu must not act on a
  // line the pointer is not on, so `item` is needed too.
  const bool chosen = item && session.results().chosen() >= 0;
  enum { kSaveAs, kCopy, kCopyAll, kNotConvertedOnly, kItems };
  // The items, and the empty one that ends the menu.
  Fl_Menu_Item menu[kItems + 1] = {};
  menu[kSaveAs].label("Save as...");
  menu[kSaveAs].flags =
      FL_MENU_DIVIDER |
      (item && !session.SaveTypes().empty() ? 0 : FL_MENU_INACTIVE);
  menu[kCopy].label("&Copy");
  menu[kCopy].shortcut(FL_CTRL + 'c');
  menu[kCopy].flags = chosen ? 0 : FL_MENU_INACTIVE;
  menu[kCopyAll].label("Copy &all");
  menu[kCopyAll].flags =
      FL_MENU_DIVIDER | (session.results().size() > 0 ? 0 : FL_MENU_INACTIVE);
  menu[kNotConvertedOnly].label("&Not converted only");
  // The menu is built afresh for each click, so the check mark comes from the results and not from
  // the item's own toggling. Picking it asks the session for the opposite state.
  menu[kNotConvertedOnly].flags =
      FL_MENU_TOGGLE |
      (session.results().not_converted_only() ? FL_MENU_VALUE : 0);
  for (int i = 0; i < kItems; ++i)
    menu[i].labelsize(textsize());
  // Waits until the menu closes. It gives null when nothing was picked, which matches none of the
  // branches below.
  const Fl_Menu_Item* picked = menu->popup(Fl::event_x(), Fl::event_y());
  if (picked == &menu[kCopy])
    area_.Copy(false);
  else if (picked == &menu[kCopyAll])
    area_.Copy(true);
  else if (picked == &menu[kNotConvertedOnly])
    area_.ShowNotConvertedOnly(!session.results().not_converted_only());
  else if (picked == &menu[kSaveAs])
    area_.SaveChosen();
}

int ResultLines::handle(int event) {
  if (IsDropEvent(event))
    return 0;
  // Enter is the window's to decide (it presses nothing while the list
  // has the focus).
  if (event == FL_KEYBOARD &&
      (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter))
    return 0;
  // Ctrl must be down with Alt and Meta up. Shift and the lock keys are left out of the mask, so
  // Caps Lock does not stop the copy.
  if (event == FL_KEYBOARD && Fl::event_key() == 'c' &&
      (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == FL_CTRL) {
    area_.Copy(false);
    return 1;
  }
  // Handled before the base class, so that a right press does not also start the browser's own
  // selection.
  if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE) {
    OfferMenu();
    return 1;
  }
  const int handled = Fl_Hold_Browser::handle(event);
  // The base class sees the event first, but its answer is replaced by 1: FLTK sends FL_MOVE to a
  // widget that accepted FL_ENTER, and the tooltip follows those moves.
  if (event == FL_ENTER || event == FL_MOVE) {
    ShowWholePath();
    return 1;
  }
  return handled;
}

int ResultsArea::WindowWidth(int dialog_width) {
  return dialog_width + kPreviewGap + kPreviewWidth + kMargin;
}

// Adds 24 + 4 + 150 + 2 + 16 + 6 = 202 to the dialog's height. It must cover the same rows the
// constructor stacks below the dialog, so a new row has to be added in both places.
int ResultsArea::WindowHeight(int dialog_height) {
  return dialog_height + kPictureHeight + kPictureGap + kListHeight +
         kProgressGap + kProgressHeight + kBottomMargin;
}

// The window must be FLTK's current group here, between its begin() and end(), because each new
// widget joins that group. The order of creation is also the order in which Tab visits the
// controls.
ResultsArea::ResultsArea(int dialog_width,
                         int dialog_height,
                         int (*scale)(int),
                         Fl_Font font,
                         Fl_Fontsize font_size,
                         ConverterSession& session,
                         const ConverterWindow& window)
    : session_(session), window_(window) {
  // Rectangles at 96 DPI, scaled edge by edge.
  struct Box {
    int x, y, w, h;
  };
  // Neighbours share a scaled edge, so rounding opens no gap: the preview's bottom and the
  // caption's top are both scale(112).
  auto box = [scale](int x, int y, int width, int height) {
    return Box{scale(x), scale(y), scale(x + width) - scale(x),
               scale(y + height) - scale(y)};
  };
  const int preview_x = dialog_width + kPreviewGap;
  const int width = WindowWidth(dialog_width) - 2 * kMargin;
  const Box preview =
      box(preview_x, kPreviewTop, kPreviewWidth, kPreviewHeight);
  const Box caption = box(preview_x, kPreviewTop + kPreviewHeight,
                          kPreviewWidth, kCaptionHeight);
  const int play_y = kPreviewTop + kPreviewHeight + kCaptionHeight + kPlayGap;
  static_assert(kPreviewTop + kPreviewHeight + kCaptionHeight + kPlayGap +
                    kPlayHeight <=
                172);  // the dialog's height, above the list
  const Box play = box(preview_x, play_y, kPlayWidth, kPlayHeight);
  const Box save =
      box(preview_x + kPlayWidth + kSaveGap, play_y, kSaveWidth, kPlayHeight);
  // The words get what the buttons leave: 251 - (56 + 6 + 72 + 6) = 111.
  constexpr int kButtons = kPlayWidth + kSaveGap + kSaveWidth + kSoundGap;
  const Box sound =
      box(preview_x + kButtons, play_y, kPreviewWidth - kButtons, kPlayHeight);
  // The row's controls left to right, then the list below them.
  int row_x = kMargin;
  // Each call moves row_x on, so the order of the calls is the order on the screen. The label
  // takes 15 to 63, and the rendering starts at 63 + 8 = 71.
  auto next = [&](int control_width) {
    const Box placed = box(row_x, dialog_height, control_width, kPictureHeight);
    row_x += control_width + kRowGap;
    return placed;
  };
  const Box picture_label = next(kPictureLabelWidth);
  const Box rendering = next(kRenderingWidth);
  const Box placement = next(kPlacementWidth);
  const Box invert = next(kInvertWidth);
  const Box again = next(kAgainWidth);
  const int list_y = dialog_height + kPictureHeight + kPictureGap;
  const Box list = box(kMargin, list_y, width, kListHeight);
  const Box progress =
      box(kMargin, list_y + kListHeight + kProgressGap, width, kProgressHeight);
  preview_ = new LogoPreview(preview.x, preview.y, preview.w, preview.h,
                             session.results());
  caption_ = new Fl_Box(caption.x, caption.y, caption.w, caption.h);
  caption_->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
  play_ = new Fl_Button(play.x, play.y, play.w, play.h, "&Play");
  // The callbacks keep a plain pointer to this area, which the window does not own, so the area
  // must live as long as its widgets can be used.
  play_->callback(OnPlay, this);
  play_->deactivate();
  save_ = new Fl_Button(save.x, save.y, save.w, save.h, "Sa&ve as...");
  save_->callback(OnSave, this);
  save_->deactivate();
  sound_ = new Fl_Box(sound.x, sound.y, sound.w, sound.h);
  sound_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  picture_label_ =
      new AccessLabel(picture_label.x, picture_label.y, picture_label.w,
                      picture_label.h, "Pictu&re:");
  picture_label_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  // Read once per drop, like the dialog's controls; the defaults draw as
  // before.
  rendering_ =
      new Fl_Choice(rendering.x, rendering.y, rendering.w, rendering.h);
  picture_label_->target = rendering_;
  // FLTK splits the text at "|" into items 0 to 3. IsChecked compares these indexes with control
  // ids, so items and ids must stay in the same order.
  rendering_->add("Threshold|Floyd-Steinberg|Atkinson|Ordered");
  rendering_->value(0);
  rendering_->tooltip("How pictures become black and background");
  placement_ =
      new Fl_Choice(placement.x, placement.y, placement.w, placement.h);
  placement_->add("Stretch|Fit|Fill");
  placement_->value(0);
  placement_->tooltip("Where a stretched picture goes");
  invert_ =
      new Fl_Check_Button(invert.x, invert.y, invert.w, invert.h, "&Invert");
  invert_->when(FL_WHEN_NEVER);
  again_ = new Fl_Button(again.x, again.y, again.w, again.h, "Co&nvert again");
  again_->callback(OnConvertAgain, this);
  again_->deactivate();
  list_ = new ResultLines(list.x, list.y, list.w, list.h, *this);
  list_->textfont(font);
  list_->textsize(font_size);
  // Tooltips in the window's face and size, at every density.
  Fl_Tooltip::font(font);
  // Static settings, so they apply to each tooltip in the program.
  Fl_Tooltip::size(font_size);
  list_->scrollbar_size(scale(16));
  list_->callback(OnSelect, this);
  list_->when(FL_WHEN_CHANGED);
  progress_ = new Fl_Box(progress.x, progress.y, progress.w, progress.h);
  progress_->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  progress_->hide();
  // The casts give the list one element type, which the loop needs. The two choices are handled
  // apart because they draw their items in the text font, not the label font.
  for (Fl_Widget* label :
       {static_cast<Fl_Widget*>(caption_), static_cast<Fl_Widget*>(progress_),
        static_cast<Fl_Widget*>(play_), static_cast<Fl_Widget*>(save_),
        static_cast<Fl_Widget*>(sound_),
        static_cast<Fl_Widget*>(picture_label_),
        static_cast<Fl_Widget*>(invert_), static_cast<Fl_Widget*>(again_)}) {
    label->labelfont(font);
    label->labelsize(font_size);
  }
  for (Fl_Choice* choice : {rendering_, placement_}) {
    choice->textfont(font);
    choice->textsize(font_size);
  }
}

// Turns an id into an item index by its distance from the group's first id, so each group's ids
// must be consecutive. With Atkinson (item 2) chosen, only the id two above kIdRenderThreshold
// gives 1 among the renderings.
int ResultsArea::IsChecked(int control_id) const {
  switch (control_id) {
    case kIdRenderThreshold:
    case kIdRenderFloyd:
    case kIdRenderAtkinson:
    case kIdRenderOrdered:
      return rendering_->value() == control_id - kIdRenderThreshold;
    case kIdPlaceStretch:
    case kIdPlaceFit:
    case kIdPlaceFill:
      return placement_->value() == control_id - kIdPlaceStretch;
    case kIdInvert:
      return invert_->value() ? 1 : 0;
    default:
      return -1;
  }
}

void ResultsArea::Show(const SessionChanges& changes) {
  const ResultsList& results = session_.results();
  if (session_.can_convert_again() && !again_->active())
    again_->activate();
  // The results already hold the final state, so the list catches up in order: old lines leave the
  // top, new ones join the end, and only then do line numbers agree with the results. The size
  // test ends the loop if more lines are reported gone than the list has.
  for (size_t i = 0; i < changes.lines_removed && list_->size() > 0; ++i)
    list_->remove(1);
  for (size_t i = results.size() - changes.lines_added; i < results.size(); ++i)
    list_->add(results.Line(i).c_str());
  if (changes.chosen) {
    if (results.chosen() >= 0) {
      // Selecting from code does not run the callback, so this does not come back through OnSelect
      // and Choose.
      list_->select(results.chosen() + 1);
      list_->bottomline(results.chosen() + 1);
    } else {
      list_->deselect();
    }
  }
  if (changes.preview) {
    preview_->redraw();
    // The widget takes its own copy, as a plain label() would keep a pointer into a string that
    // can change.
    caption_->copy_label(results.caption().c_str());
  }
  if (changes.line_changed && changes.changed_line < results.size())
    list_->text(static_cast<int>(changes.changed_line) + 1,
                results.Line(changes.changed_line).c_str());
  if (changes.chosen || changes.lines_added || changes.lines_removed)
    UpdateSave();
  if (changes.play_enabled && results.play_enabled())
    play_->activate();
  if (changes.progress) {
    const std::string& text = session_.progress_text();
    Relabel(progress_, text);
    if (text.empty())
      progress_->hide();
    else
      progress_->show();
  }
  if (changes.sound) {
    // The "&" makes the label's first letter the access key, whatever word the session gives.
    play_->copy_label((std::string("&") + session_.play_label()).c_str());
    Relabel(sound_, session_.sound_words());
  }
}

void ResultsArea::Relabel(Fl_Widget* box, const std::string& text) {
  box->copy_label(text.c_str());
  if (box->window())
    box->window()->redraw();
}

void ResultsArea::OnSelect(Fl_Widget*, void* area) {
  auto* self = static_cast<ResultsArea*>(area);
  // value() is 0 when no line is selected, which becomes the -1 that stands for no choice.
  self->Choose(self->list_->value() - 1);
}

void ResultsArea::Choose(int line) {
  SessionChanges changes = session_.Choose(line);
  // The list shows the person's choice already.
  changes.chosen = false;
  Show(changes);
}

void ResultsArea::Copy(bool all) {
  // Empty text leaves the clipboard as it was. The final 1 in Fl::copy means the clipboard and not
  // the selection buffer.
  const std::string text = session_.results().CopyText(all);
  if (!text.empty())
    Fl::copy(text.data(), static_cast<int>(text.size()), 1);
}

void ResultsArea::ShowNotConvertedOnly(bool only) {
  Show(session_.ShowNotConvertedOnly(only));
}

void ResultsArea::OnConvertAgain(Fl_Widget*, void* area) {
  // The settings are read at the moment of the press, so the choices standing then are used.
  auto* self = static_cast<ResultsArea*>(area);
  self->Show(self->session_.ConvertAgain(ReadJobSettings(self->window_),
                                         ConverterSession::Clock::now()));
}

void ResultsArea::UpdateSave() {
  if (session_.SaveTypes().empty())
    save_->deactivate();
  else
    save_->activate();
}

void ResultsArea::SaveChosen() {
  const std::vector<OutputType> types = session_.SaveTypes();
  if (types.empty())
    return;
  // One filter a type, as the chooser lists them: "Native logo\t*.vkt".
  std::string filter;
  // The filters keep the order of `types`, so that the chooser's filter index can be used as an
  // index into it below.
  for (OutputType type : types) {
    const OutputTypeRow& row = OutputTypeInfo(type);
    if (!filter.empty())
      filter += "\n";
    filter += std::string(row.words) + "\t*" + row.extension;
  }
  const std::string start = session_.SavePathFor(types.front());
  // Splits the proposed path at its last slash: "logos/cat.vkt" gives folder "logos" and name
  // "cat.vkt". With no slash the folder stays empty and the chooser picks where to open.
  const size_t slash = start.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : start.substr(0, slash);
  const std::string name =
      slash == std::string::npos ? start : start.substr(slash + 1);
  Fl_Native_File_Chooser chooser;
  chooser.title("Save as");
  chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
  chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM |
                  Fl_Native_File_Chooser::NEW_FOLDER);
  chooser.filter(filter.c_str());
  if (!folder.empty())
    chooser.directory(folder.c_str());
  chooser.preset_file(name.c_str());
  // show() gives 1 when the person cancels and -1 on an error; both end here with nothing saved.
  if (chooser.show() != 0 || !chooser.filename())
    return;
  const int index = chooser.filter_value();
  // The chosen filter decides the type, not the extension typed. An index outside the list, such
  // as 2 with two types, falls back to the first type.
  const OutputType type =
      index >= 0 && static_cast<size_t>(index) < types.size()
          ? types[static_cast<size_t>(index)]
          : types.front();
  Show(session_.SaveChosenAs(chooser.filename(), type));
}

void ResultsArea::OnSave(Fl_Widget*, void* area) {
  static_cast<ResultsArea*>(area)->SaveChosen();
}

void ResultsArea::OnPlay(Fl_Widget*, void* area) {
  auto* self = static_cast<ResultsArea*>(area);
  // As with the other actions, the session decides what a press means, and the button's new label
  // and the words beside it come back through Show.
  self->Show(self->session_.PressPlay());
}

}  // namespace brassfinch
