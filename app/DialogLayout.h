#ifndef BRASSFINCH_APP_DIALOG_LAYOUT_H_
#define BRASSFINCH_APP_DIALOG_LAYOUT_H_

// The converter dialog's size and its controls' rectangles, in dialog units
// of its 8-point font: x, y, width, height. Read by the resource compiler
// as well as by C++ (each window binding lays the controls out from here):
// plain macros only.
#define BRASSFINCH_DIALOG_WIDTH 187
#define BRASSFINCH_DIALOG_HEIGHT 106

#define BRASSFINCH_RECT_DROP_TEXT 10, 5, 110, 8
#define BRASSFINCH_RECT_FORMAT_GROUP 10, 20, 110, 75
#define BRASSFINCH_RECT_AUTO 25, 35, 31, 10
#define BRASSFINCH_RECT_GROUP_GRAPHIC 25, 45, 61, 10
#define BRASSFINCH_RECT_LOGO_3210 25, 55, 47, 10
#define BRASSFINCH_RECT_STARTUP_GRAPHIC 25, 65, 64, 10
#define BRASSFINCH_RECT_STRETCH_TO_FIT 25, 80, 54, 10
#define BRASSFINCH_RECT_CLOSE 130, 80, 50, 14

#endif  // BRASSFINCH_APP_DIALOG_LAYOUT_H_
