#ifndef BRASSFINCH_APP_CONTROL_IDS_H_
#define BRASSFINCH_APP_CONTROL_IDS_H_

// The control ids of the converter window. Read by the resource compiler as
// well as by C++: plain macros only.
#define BRASSFINCH_ID_CLOSE 1   // "Close", and Enter
#define BRASSFINCH_ID_CANCEL 2  // Escape and the window's close box
#define BRASSFINCH_ID_GROUP_GRAPHIC 1001
#define BRASSFINCH_ID_LOGO_3210 1002
#define BRASSFINCH_ID_STARTUP_GRAPHIC 1003
#define BRASSFINCH_ID_STRETCH_TO_FIT 1004
#define BRASSFINCH_ID_AUTO 1005
// The results area's "Picture" row: the rendering, the placement (used
// when "Stretch to fit" is checked), "Invert", and "Convert again".
#define BRASSFINCH_ID_RENDER_THRESHOLD 1010
#define BRASSFINCH_ID_RENDER_FLOYD 1011
#define BRASSFINCH_ID_RENDER_ATKINSON 1012
#define BRASSFINCH_ID_RENDER_ORDERED 1013
#define BRASSFINCH_ID_PLACE_STRETCH 1020
#define BRASSFINCH_ID_PLACE_FIT 1021
#define BRASSFINCH_ID_PLACE_FILL 1022
#define BRASSFINCH_ID_INVERT 1030
#define BRASSFINCH_ID_CONVERT_AGAIN 1040

#endif  // BRASSFINCH_APP_CONTROL_IDS_H_
