"""Where things are in the Linux window at 96 DPI, in client pixels: x, y,
width, height of each control, or a point."""

# The template's part of the window: its controls.
CLIENT = (281, 172)
STATIC = (15, 8, 165, 13)
# The row of the instruction, as far as its words may run: to the
# preview.
STATIC_ROW = (15, 8, 270, 13)
GROUP_BOX = (15, 33, 165, 121)
AUTO = (38, 57, 46, 16)
GROUP_GRAPHIC = (38, 73, 91, 16)
LOGO_3210 = (38, 89, 70, 17)
STARTUP_GRAPHIC = (38, 106, 96, 16)
STRETCH_TO_FIT = (38, 130, 81, 16)
CLOSE = (195, 130, 75, 23)

# The whole window: the dialog with the results area beside and below.
WIDTH, HEIGHT = 556, 374
# The "Picture" row below the dialog: the rendering, the placement,
# "Invert" and "Convert again".
RENDERING = (71, 172, 124, 24)
PLACEMENT = (203, 172, 72, 24)
INVERT = (283, 172, 64, 24)
CONVERT_AGAIN = (355, 172, 110, 24)
# The list of results, its first line, and the progress line.
LIST = (15, 200, 526, 150)
FIRST_LINE = (55, 208)
PROGRESS = (15, 352, 526, 16)
# The Play button, the words on the state of the sound right of the
# buttons, and the button's label inside its frame and focus line; the
# "Save as..." button between them.
PLAY = (318, 144)
SOUND_ROW = (430, 132, 111, 24)
BUTTON_TEXT = (295, 137, 46, 14)
SAVE_AS = (352, 132, 72, 24)
