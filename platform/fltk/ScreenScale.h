#ifndef BRASSFINCH_PLATFORM_FLTK_SCREEN_SCALE_H_
#define BRASSFINCH_PLATFORM_FLTK_SCREEN_SCALE_H_

namespace brassfinch {

// The window is laid out in pixels of a 96 DPI screen and drawn larger on
// a denser one, in steps of an eighth: 8 eighths at 96 DPI (and below, where
// the labels would become too small to read), 16 at 192 DPI, fewer where
// the screen is too small for the window at that scale.

// Opens the display and reads its density: the "Xft.dpi" resource that
// desktops set for the scale they chose, else the density the screen
// reports. Call once, before any window is made.
void ReadScreenScale();

// Lowers the scale, if need be, so that a window of `width` x `height`
// pixels at 96 DPI, with room for a window manager's frame, fits the
// primary screen's work area; never below 8 eighths. Call after
// ReadScreenScale.
void FitScreenScale(int width, int height);

// The scale read, in eighths; 8 until ReadScreenScale ran.
int ScreenScaleEighths();

// A length or position at 96 DPI, scaled and rounded to whole pixels.
int ScaledPixels(int pixels);

// FLTK reads its options from preferences files on first use, and creates
// them when they are missing: under ~/.fltk, and as root under /etc. This
// program reads and writes no settings, so it gives the toolkit its
// built-in options before anything can ask for them.
void KeepToolkitOptionsInMemory();

}  // namespace brassfinch

#endif  // BRASSFINCH_PLATFORM_FLTK_SCREEN_SCALE_H_
