"""Where things are in the Windows program's dialog: its template as the
resource must hold it, and dialog units mapped to pixels as the dialog
manager maps them."""

from .checks import check

# Control ids.
CLOSE = 1
GROUP_GRAPHIC = 1001
LOGO_3210 = 1002
STARTUP_GRAPHIC = 1003
STRETCH_TO_FIT = 1004
AUTO = 1005

WS_CHILD = 0x40000000
WS_VISIBLE = 0x10000000
WS_GROUP = 0x00020000
WS_TABSTOP = 0x00010000
SS_LEFT = 0x0
BS_DEFPUSHBUTTON = 0x1
BS_AUTOCHECKBOX = 0x3
BS_GROUPBOX = 0x7
BS_AUTORADIOBUTTON = 0x9
BUTTON = 0x80  # the predefined classes' ordinals
STATIC = 0x82
ENGLISH_UK = 0x0809
DIALOG_ID = 101
CONTROLS = [  # id, class, text, x, y, width, height, style
    (-1, STATIC, "Drop files in this window to convert", 10, 5, 110, 8,
     SS_LEFT | WS_GROUP),
    (-1, BUTTON, "Output file format", 10, 20, 110, 75, BS_GROUPBOX),
    (AUTO, BUTTON, "&Auto", 25, 35, 31, 10, BS_AUTORADIOBUTTON),
    (GROUP_GRAPHIC, BUTTON, "&Group graphic", 25, 45, 61, 10,
     BS_AUTORADIOBUTTON),
    (LOGO_3210, BUTTON, "&3210 logo", 25, 55, 47, 10, BS_AUTORADIOBUTTON),
    (STARTUP_GRAPHIC, BUTTON, "Start&up graphic", 25, 65, 64, 10,
     BS_AUTORADIOBUTTON),
    (STRETCH_TO_FIT, BUTTON, "Stretch to &fit", 25, 80, 54, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP),
    (CLOSE, BUTTON, "&Close", 130, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
]
CONTROL_BY_ID = {c[0]: c for c in CONTROLS if c[0] != -1}
DIALOG_WIDTH, DIALOG_HEIGHT = 187, 106
# The dialog as the program grows it at run time: the template's controls
# with the results area beside and below them.
GROWN_WIDTH, GROWN_HEIGHT = 367, 230
# In the grown dialog's units: the "Picture" row below the template's
# controls (the rendering, the placement, "Invert", "Convert again"), the
# list of results and the progress line below it, across the dialog; the
# Play button and the row of the sound's words beside the template.
RENDERING_UNITS = (44, 106, 80, 14)
PLACEMENT_UNITS = (128, 106, 48, 14)
INVERT_UNITS = (182, 108, 40, 10)
CONVERT_AGAIN_UNITS = (228, 106, 64, 14)
LIST_UNITS = (10, 124, 350, 92)
PROGRESS_UNITS = (10, 218, 350, 9)
PLAY_UNITS = (193, 85, 40, 14)
SAVE_UNITS = (237, 85, 46, 14)
SOUND_UNITS = (287, 85, 73, 14)


def mul_div(a, b, c):
    return (a * b + c // 2) // c


# The preview right of the template's controls.
PREVIEW_UNITS = (193, 5, 167, 68)


class Layout:
    """Dialog units to pixels for a grown dialog of `width` x `height`
    pixels. On a screen too small for the whole grown dialog the program
    brings its right edge in (the preview and the list narrower): the
    units then follow from the height, a unit across being half one down,
    rounded up, as with the template's font (6 x 12 at 96 DPI, 12 x 23 at
    192 under Wine)."""

    def __init__(self, width, height):
        self.base_x = round(width * 4 / GROWN_WIDTH)
        self.base_y = round(height * 8 / GROWN_HEIGHT)
        self.width = width
        if self.x(GROWN_WIDTH) != width and self.y(GROWN_HEIGHT) == height:
            self.base_x = (self.base_y + 1) // 2
            check(self.x(GROWN_WIDTH) > width,
                  "a %d x %d window is no %d x %d unit dialog" % (
                      width, height, GROWN_WIDTH, GROWN_HEIGHT))
        check((self.x(GROWN_WIDTH) >= width and
               self.y(GROWN_HEIGHT) == height),
              "a %d x %d window is no %d x %d unit dialog" % (
                  width, height, GROWN_WIDTH, GROWN_HEIGHT))

    def narrowed(self):
        """Pixels the right edge came in by."""
        return self.x(GROWN_WIDTH) - self.width

    def right_edge_units(self, rect):
        """A rectangle of the area whose right edge comes in with the
        window's, in pixels."""
        x, y, width, height = self.units(rect)
        return x, y, width - self.narrowed(), height

    def x(self, units):
        return mul_div(units, self.base_x, 4)

    def y(self, units):
        return mul_div(units, self.base_y, 8)

    def units(self, rect):
        """A rectangle in dialog units, in pixels."""
        x, y, width, height = rect
        return self.x(x), self.y(y), self.x(width), self.y(height)

    def rect(self, control_id):
        _, _, _, x, y, cx, cy, _ = CONTROL_BY_ID[control_id]
        return self.units((x, y, cx, cy))

    def centre(self, control_id):
        x, y, cx, cy = self.rect(control_id)
        return x + cx // 2, y + cy // 2

    def indicator(self, control_id):
        """The square at the left of a radio button or check box."""
        x, y, _, cy = self.rect(control_id)
        return x, y, cy - 1, cy
