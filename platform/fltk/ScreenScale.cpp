#include "platform/fltk/ScreenScale.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Last: Xlib defines macros such as None and Bool that other headers use as
// names.
#include <FL/x.H>

namespace brassfinch {
namespace {

int g_eighths = 8;

// The options' store is private to the toolkit. An explicit instantiation
// may name private members, so this template, instantiated once below with
// their addresses, is the one place that reaches them.
unsigned char* g_options_read = nullptr;
unsigned char* g_options = nullptr;

template <unsigned char* kReadFlag, unsigned char* kOptions>
struct ToolkitOptionStore {
  static inline const bool kFound =
      (g_options_read = kReadFlag, g_options = kOptions, true);
};
template struct ToolkitOptionStore<&Fl::options_read_, Fl::options_>;

static_assert(FL_MAJOR_VERSION == 1 && FL_MINOR_VERSION == 3,
              "the options store is laid out as in FLTK 1.3");

}  // namespace

void ReadScreenScale() {
  fl_open_display();
  double dpi = 0;
  if (fl_display) {
    if (const char* resource = XGetDefault(fl_display, "Xft", "dpi"))
      dpi = std::strtod(resource, nullptr);
  }
  if (!(dpi > 0)) {
    float horizontal = 0, vertical = 0;
    Fl::screen_dpi(horizontal, vertical, 0);
    dpi = horizontal;
  }
  // A screen that reports a few dots more or less than 96 (Xvfb says 100)
  // is a 96 DPI screen; anything beyond 16 times is no screen at all.
  const long eighths = std::lround(dpi * 8 / 96);
  g_eighths = static_cast<int>(std::clamp(eighths, 8L, 128L));
}

void FitScreenScale(int width, int height) {
  if (width <= 0 || height <= 0)
    return;
  int x = 0, y = 0, area_width = 0, area_height = 0;
  Fl::screen_work_area(x, y, area_width, area_height, 0);
  // A frame's sides and bottom, and its title bar.
  constexpr int kFrameWidth = 16;
  constexpr int kFrameHeight = 48;
  const long fits = std::min((area_width - kFrameWidth) * 8L / width,
                             (area_height - kFrameHeight) * 8L / height);
  g_eighths = static_cast<int>(std::clamp(fits, 8L, long{g_eighths}));
}

int ScreenScaleEighths() {
  return g_eighths;
}

int ScaledPixels(int pixels) {
  return (pixels * g_eighths + 4) / 8;
}

void KeepToolkitOptionsInMemory() {
  if (!g_options_read || !g_options || *g_options_read)
    return;
  // The toolkit's own defaults, as it would take them from empty files.
  g_options[Fl::OPTION_ARROW_FOCUS] = 0;
  g_options[Fl::OPTION_VISIBLE_FOCUS] = 1;
  g_options[Fl::OPTION_DND_TEXT] = 1;
  g_options[Fl::OPTION_SHOW_TOOLTIPS] = 1;
  g_options[Fl::OPTION_FNFC_USES_GTK] = 1;
  *g_options_read = 1;
}

}  // namespace brassfinch
