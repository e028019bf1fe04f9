#!/usr/bin/python3
"""Tests the Windows build: its resources, its imports, and under Wine on a
private X server its unit tests and the converter window itself.

Usage:
  wine_tests.py BUILD_DIR ARTIFACT_DIR

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe and
tests/brassfinch_tests.exe. The window's screenshot is written to
ARTIFACT_DIR/windows-window.png. Run from the source tree's root: the unit
tests find their data by absolute path on drive Z:.

The X server, the Wine prefix, HOME and every file dropped live in one
temporary folder; the X server and the Wine server are stopped and the folder
removed at the end. Exit status 0 when every check passed.
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

from screen_checks import Failure, check, start_xvfb

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Brassfinch file converter"
MINGW = "x86_64-w64-mingw32-"

# The converter dialog as its template must hold it.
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
RT_DIALOG = 5
RT_MANIFEST = 24
CONTROLS = [  # id, class, text, x, y, width, height, style
    (-1, STATIC, "Drop files in this window to convert", 10, 5, 110, 8,
     SS_LEFT | WS_GROUP),
    (-1, BUTTON, "Output file format", 10, 20, 110, 75, BS_GROUPBOX),
    (1005, BUTTON, "Auto", 25, 35, 31, 10, BS_AUTORADIOBUTTON),
    (1001, BUTTON, "Group graphic", 25, 45, 61, 10, BS_AUTORADIOBUTTON),
    (1002, BUTTON, "3210 logo", 25, 55, 47, 10, BS_AUTORADIOBUTTON),
    (1003, BUTTON, "Startup graphic", 25, 65, 64, 10, BS_AUTORADIOBUTTON),
    (1004, BUTTON, "Stretch to fit", 25, 80, 54, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP),
    (1, BUTTON, "Close", 130, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
]
CONTROL_BY_ID = {c[0]: c for c in CONTROLS if c[0] != -1}
DIALOG_WIDTH, DIALOG_HEIGHT = 187, 106
# The dialog as the program grows it at run time: the template's controls
# with the results area beside and below them.
GROWN_WIDTH, GROWN_HEIGHT = 367, 212

# DLLs that every Windows system has; winmm.dll holds the sound call,
# ole32.dll the picture decoders' component calls.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll",
               "comctl32.dll", "advapi32.dll", "msvcrt.dll", "winmm.dll",
               "ole32.dll"}


_step_started = [time.monotonic()]


def step(name):
    now = time.monotonic()
    print("--- (%.2f s) %s" % (now - _step_started[0], name), flush=True)
    _step_started[0] = now


# ---------------------------------------------------------------------------
# Resources and imports, read from the built programs.

def align4(pos):
    return (pos + 3) & ~3


def read_name(data, pos):
    """A name or ordinal field: (int or str, position after it)."""
    first, = struct.unpack_from("<H", data, pos)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_resources(exe):
    """The resources of a Windows program: {(type, name): (language, data)},
    read from the resource section's three-level directory."""
    with open(exe, "rb") as f:
        image = f.read()
    pe, = struct.unpack_from("<I", image, 0x3C)
    check(image[pe:pe + 4] == b"PE\0\0", "not a PE image")
    _, sections, _, _, _, optional_size = struct.unpack_from("<HHIIIH",
                                                             image, pe + 4)
    table = pe + 24 + optional_size
    for i in range(sections):
        name, _, address, _, raw = struct.unpack_from("<8sIIII", image,
                                                      table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            break
    else:
        raise Failure("no resource section")

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", image, raw + offset + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", image,
                                             raw + offset + 16 + 8 * i)
            if key & 0x80000000:
                at = raw + (key & 0x7FFFFFFF)
                length, = struct.unpack_from("<H", image, at)
                key = image[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield key, target

    found = {}
    for kind, types in entries(0):
        for name, names in entries(types & 0x7FFFFFFF):
            for language, leaf in entries(names & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", image, raw + leaf)
                start = rva - address + raw
                found[(kind, name)] = (language, image[start:start + size])
    return found


def parse_dialog(data):
    version, signature, _, ex_style, style, count, x, y, cx, cy = (
        struct.unpack_from("<HHIIIHhhhh", data, 0))
    check((version, signature) == (1, 0xFFFF),
          "dialog 101 is not an extended template")
    pos = 26
    menu, pos = read_name(data, pos)
    window_class, pos = read_name(data, pos)
    title, pos = read_name(data, pos)
    points, weight, italic, charset = struct.unpack_from("<HHBB", data, pos)
    face, pos = read_name(data, pos + 6)
    controls = []
    for _ in range(count):
        pos = align4(pos)
        _, item_ex_style, item_style, ix, iy, icx, icy, item_id = (
            struct.unpack_from("<IIIhhhhi", data, pos))
        item_class, pos = read_name(data, pos + 24)
        text, pos = read_name(data, pos)
        extra, = struct.unpack_from("<H", data, pos)
        pos += 2 + extra
        controls.append((item_id, item_class, text, ix, iy, icx, icy,
                         item_style, item_ex_style))
    return {"ex_style": ex_style, "style": style, "rect": (x, y, cx, cy),
            "menu": menu, "class": window_class, "title": title,
            "font": (points, weight, italic, charset, face),
            "controls": controls}


def check_resources(exe):
    entries = read_resources(exe)

    check((RT_DIALOG, DIALOG_ID) in entries, "no dialog 101")
    language, data = entries[(RT_DIALOG, DIALOG_ID)]
    check(language == ENGLISH_UK, "dialog language 0x%04x" % language)
    dialog = parse_dialog(data)
    expected = {"ex_style": 0x10, "style": 0x80C808C0,
                "rect": (0, 0, DIALOG_WIDTH, DIALOG_HEIGHT), "menu": "",
                "class": "", "title": TITLE,
                "font": (8, 400, 0, 1, "MS Sans Serif")}
    for key, value in expected.items():
        check(dialog[key] == value,
              "dialog %s is %r, not %r" % (key, dialog[key], value))
    check(len(dialog["controls"]) == len(CONTROLS),
          "%d controls" % len(dialog["controls"]))
    for got, want in zip(dialog["controls"], CONTROLS):
        want = want[:7] + (WS_CHILD | WS_VISIBLE | want[7], 0)
        check(got == want, "control %r, not %r" % (got, want))

    check((RT_MANIFEST, 1) in entries, "no application manifest")
    manifest = ElementTree.fromstring(entries[(RT_MANIFEST, 1)][1])
    settings = {e.tag.split("}")[-1]: (e.text or "").strip()
                for e in manifest.iter()}
    check(settings.get("activeCodePage") == "UTF-8",
          "the manifest does not set the UTF-8 code page")
    check(settings.get("dpiAware") == "true",
          "the manifest does not declare DPI awareness")
    controls = [e.attrib for e in manifest.iter()
                if e.tag.endswith("assemblyIdentity") and
                e.attrib.get("name") == "Microsoft.Windows.Common-Controls"]
    check(controls and controls[0].get("version") == "6.0.0.0",
          "the manifest does not ask for common controls 6")


def check_imports(exe):
    dump = subprocess.run([MINGW + "objdump", "-p", exe], check=True,
                          capture_output=True, text=True).stdout
    dlls = {line.split(":", 1)[1].strip().lower()
            for line in dump.splitlines() if "DLL Name:" in line}
    check(dlls, "%s imports nothing?" % exe)
    check(dlls <= SYSTEM_DLLS, "%s needs %s" % (
        os.path.basename(exe), ", ".join(sorted(dlls - SYSTEM_DLLS))))
    print("%s imports %s" % (os.path.basename(exe), ", ".join(sorted(dlls))))


# ---------------------------------------------------------------------------
# The X server and the Wine prefix.

class Session:
    def __init__(self, work):
        self.work = work
        self.xvfb = None
        self.wine_started = False
        self.programs = []
        for name in ("home", "tmp", "prefix"):
            os.makedirs(os.path.join(work, name))
        self.env = dict(os.environ)
        self.env.update({
            "HOME": os.path.join(work, "home"),
            "TMPDIR": os.path.join(work, "tmp"),
            "WINEPREFIX": os.path.join(work, "prefix"),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            # File names on the Unix side are UTF-8.
            "LC_ALL": "C.UTF-8",
        })

    def start_x(self):
        self.xvfb, self.env["DISPLAY"] = start_xvfb(
            os.path.join(self.work, "xvfb.log"))
        os.environ["DISPLAY"] = self.env["DISPLAY"]

    def start_wine(self):
        # The server first, so that wineboot and every program share it.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        self.wine_started = True
        subprocess.run(["wine", "wineboot", "-i"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180)

    def wine(self, *args, **kwargs):
        return subprocess.run(["wine"] + list(args), env=self.env, **kwargs)

    def start_program(self, exe):
        process = subprocess.Popen(["wine", exe], env=self.env,
                                   cwd=self.work, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.programs.append(process)
        return process

    def close(self):
        for process in self.programs:
            if process.poll() is None:
                process.kill()
                process.wait()
        if self.wine_started:
            subprocess.run(["wineserver", "-k"], env=self.env)
            subprocess.run(["wineserver", "-w"], env=self.env)
        if self.xvfb:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()


# ---------------------------------------------------------------------------
# The window.

def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args],
                          capture_output=True, text=True)


def find_window(process):
    """The program's mapped top-level window with the exact title."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        check(process.poll() is None,
              "the program ended with %s before its window appeared" %
              process.returncode)
        # The search aborts with BadWindow while windows come and go.
        found = xdotool("search", "--all", "--onlyvisible", "--pid", process.pid,
                        "--name", "^%s$" % TITLE).stdout.split()
        if found:
            check(len(found) == 1, "%d windows titled %r" % (len(found),
                                                              TITLE))
            return int(found[0])
        time.sleep(0.05)
    raise Failure("no window titled %r" % TITLE)


def window_size(window):
    values = dict(line.split("=", 1) for line in xdotool(
        "getwindowgeometry", "--shell", window).stdout.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


def mul_div(a, b, c):
    return (a * b + c // 2) // c


class Layout:
    """Dialog units to pixels, as the dialog manager maps them."""

    def __init__(self, width, height):
        self.base_x = round(width * 4 / GROWN_WIDTH)
        self.base_y = round(height * 8 / GROWN_HEIGHT)
        check((self.x(GROWN_WIDTH), self.y(GROWN_HEIGHT)) == (width, height),
              "a %d x %d window is no %d x %d unit dialog" % (
                  width, height, GROWN_WIDTH, GROWN_HEIGHT))

    def x(self, units):
        return mul_div(units, self.base_x, 4)

    def y(self, units):
        return mul_div(units, self.base_y, 8)

    def rect(self, control_id):
        _, _, _, x, y, cx, cy, _ = CONTROL_BY_ID[control_id]
        return self.x(x), self.y(y), self.x(cx), self.y(cy)

    def centre(self, control_id):
        x, y, cx, cy = self.rect(control_id)
        return x + cx // 2, y + cy // 2

    def indicator(self, control_id):
        """The square at the left of a radio button or check box."""
        x, y, _, cy = self.rect(control_id)
        return x, y, cy - 1, cy


def screenshot(window, path):
    """Takes a screenshot once the window has been painted, and painted
    through: two shots in a row alike (on a busy machine the controls can
    still be coming when the first colours show). Returns its pixels as
    (width, height, rgb bytes)."""
    deadline = time.monotonic() + 10
    last = None
    while True:
        subprocess.run(["import", "-window", str(window), path], check=True)
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"],
                             check=True, capture_output=True).stdout
        magic, width, height, _maximum, pixels = ppm.split(maxsplit=4)
        check(magic == b"P6", "not a PPM image")
        width, height = int(width), int(height)
        colours = {pixels[i:i + 3] for i in range(0, len(pixels), 3)}
        if len(colours) > 2 and pixels == last:
            return width, height, pixels
        check(time.monotonic() < deadline, "the window was never painted")
        last = pixels if len(colours) > 2 else None
        time.sleep(0.1)


def crop(image, rect):
    width, _, pixels = image
    x, y, cx, cy = rect
    return b"".join(pixels[3 * (width * row + x):3 * (width * row + x + cx)]
                    for row in range(y, y + cy))


def click(window, point):
    xdotool("mousemove", "--window", window, point[0], point[1], "click", "1")
    # Away from every control, so that none is drawn as hovered.
    xdotool("mousemove", "0", "0")


def wait_ended(process, how):
    try:
        status = process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end the program" % how)
    check(status == 0, "%s ended the program with status %d" % (how, status))


def close_box(window):
    """Asks the window to close as a window manager does for its close
    box."""
    connection = xdisplay.Display()
    try:
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        target = connection.create_resource_object("window", window)
        message = xevent.ClientMessage(window=target, client_type=protocols,
                                       data=(32, [delete, X.CurrentTime, 0,
                                                  0, 0]))
        target.send_event(message, event_mask=0)
        connection.flush()
    finally:
        connection.close()


def close_box_until_ended(process, window):
    """Asks again, a few times, while the program runs: a request that comes
    before Wine has told the X server which protocols the new window takes
    is dropped by the server, as it would be for a window manager."""
    for _ in range(5):
        try:
            process.wait(timeout=2)
            return
        except subprocess.TimeoutExpired:
            pass
        try:
            close_box(window)
        except Exception:  # the window went while we asked
            return


def drop(window, paths, at=None):
    args = [sys.executable, os.path.join(HERE, "xdnd_drop.py")]
    if at:
        args += ["--at", str(at[0]), str(at[1])]
    result = subprocess.run(args + [str(window)] + paths,
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0,
          "the drop failed (%d): %s" % (result.returncode, result.stderr))


def wait_for(condition, what, timeout=15):
    deadline = time.monotonic() + timeout
    while not condition():
        check(time.monotonic() < deadline, "timed out waiting for " + what)
        time.sleep(0.02)


def native_file(kind, width, height, pattern):
    row_bytes = (width - 1) // 8 + 1
    rows = bytes((pattern * (y + 1) + x) & 0xFF
                 for y in range(height) for x in range(row_bytes))
    return b"VKT \x01" + bytes([kind, 0, width, height, 1]) + rows


def is_blank_logo(data):
    return (len(data) == 10 + 48 * 11 and data.startswith(b"VKT \x01") and
            not any(data[10:]))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    # Well in the past, so that a rewrite shows.
    os.utime(path, (1e9, 1e9))


def windows_length(path):
    """The length of a Unix path as Wine hands it over: Z: and the path."""
    return 2 + len(path)


def check_window(session, exe, artifacts):
    files = os.path.join(session.work, "files")
    os.makedirs(files)

    step("window: title, screenshot, controls")
    program = session.start_program(exe)
    started = time.monotonic()
    window = find_window(program)
    print("window 0x%x after %.2f s" % (window, time.monotonic() - started))
    width, height = window_size(window)
    layout = Layout(width, height)
    print("%d x %d pixels, base units %d x %d" % (width, height,
                                                   layout.base_x,
                                                   layout.base_y))
    os.makedirs(artifacts, exist_ok=True)
    shot = os.path.join(artifacts, "windows-window.png")
    before = screenshot(window, shot)
    check(before[:2] == (width, height), "screenshot of another size")

    # "Auto" starts checked, the rest unchecked; clicks move the check and
    # toggle the box, and convert nothing.
    radios = (1005, 1001, 1002, 1003)
    look = {i: crop(before, layout.indicator(i)) for i in radios + (1004,)}
    checked, unchecked = look[1005], look[1001]
    check(checked != unchecked, "Auto is not drawn checked")
    check(look[1002] == unchecked and look[1003] == unchecked,
          "more than one radio button drawn checked")
    click(window, layout.centre(1003))
    click(window, layout.centre(1004))
    after = screenshot(window, os.path.join(session.work, "clicked.png"))
    now = {i: crop(after, layout.indicator(i)) for i in radios + (1004,)}
    check(now[1003] == checked, "Startup graphic not checked by its click")
    check(all(now[i] == unchecked for i in (1005, 1001, 1002)),
          "clicking Startup graphic left another radio button checked")
    check(now[1004] != look[1004], "Stretch to fit did not toggle")
    check(os.listdir(files) == [], "a click wrote files")

    step("window: a drop of several files, converted in order")
    logo3210 = native_file(3, 72, 28, 3)
    startup = native_file(2, 84, 48, 5)
    unicode_name = "\u00dcn\u00efc\u00f6d\u00e9 \u540d\u524d"
    sources = {
        "c.vkt": logo3210,  # read and written back
        "a.zzz": b"no loader",  # a blank logo
        unicode_name + ".vkt": startup,  # opens only under UTF-8
        "b.jpg": b"\xff\xd8\xff",  # refused with a beep: a blank logo
        "noext": b"ignored",
    }
    for name, data in sources.items():
        write(os.path.join(files, name), data)
    os.mkdir(os.path.join(files, "folder"))  # ignored too: no "."
    order = ["c.vkt", "a.zzz", unicode_name + ".vkt", "b.jpg", "noext",
             "folder"]
    outputs = ["c.vkt", "a.vkt", unicode_name + ".vkt", "b.vkt"]
    started = time.monotonic()
    drop(window, [os.path.join(files, name) for name in order])

    def written(name):
        path = os.path.join(files, name)
        return os.path.exists(path) and os.stat(path).st_mtime > 1e9 + 1

    # The files of a drop are taken in turn: once the last is written, all
    # are.
    wait_for(lambda: written(outputs[-1]), "the last output")
    print("converted in %.2f s" % (time.monotonic() - started))
    for name in outputs:
        check(written(name), name + " was not written")
    check(read(os.path.join(files, "c.vkt")) == logo3210,
          "c.vkt changed in its round trip")
    check(read(os.path.join(files, unicode_name + ".vkt")) == startup,
          "the file with a non-ASCII name was not read")
    for name in ("a.vkt", "b.vkt"):
        check(is_blank_logo(read(os.path.join(files, name))),
              name + " is no blank logo")
    times = [os.stat(os.path.join(files, name)).st_mtime_ns
             for name in outputs]
    check(times == sorted(times), "not converted in the order dropped: " +
          ", ".join("%s %d" % pair for pair in zip(outputs, times)))
    check(sorted(os.listdir(files)) ==
          sorted(set(sources) | set(outputs) | {"folder"}),
          "unexpected files: %s" % sorted(os.listdir(files)))

    step("window: paths around 259 characters, dropped over a control")
    long_dir = os.path.join(files, "long")
    os.mkdir(long_dir)
    room = 259 - windows_length(long_dir + "/")
    check(64 <= room <= 249, "a temporary folder of an unusual length")
    fits = "f" * (room - 4) + ".zzz"  # 259 characters in all
    # Past what a 260-byte buffer holds, and each would still name a file
    # if cut to 259 bytes: 260 characters, and fewer characters than that
    # but more bytes. Both are read whole.
    too_long = "t" * (room - 8) + "." + "z" * 8
    too_wide = "\u00e9" * 20 + "." + "z" * (room - 35)
    check(windows_length(os.path.join(long_dir, fits)) == 259, "length")
    check(windows_length(os.path.join(long_dir, too_long)) == 260, "length")
    wide_path = os.path.join(long_dir, too_wide)
    check(windows_length(wide_path) < 259 < len(os.fsencode(wide_path)) + 2,
          "the wide name")
    for name in (fits, too_long, too_wide):
        write(os.path.join(long_dir, name), b"no loader")
    write(os.path.join(long_dir, "last.zzz"), b"no loader")
    drop(window, [os.path.join(long_dir, name)
                  for name in (too_long, too_wide, fits, "last.zzz")],
         at=layout.centre(1))
    wait_for(lambda: os.path.exists(os.path.join(long_dir, "last.vkt")),
             "the last file of the drop")
    outputs = {name[:name.rindex(".")] + ".vkt"
               for name in (fits, too_long, too_wide)}
    for name in outputs:
        check(is_blank_logo(read(os.path.join(long_dir, name))),
              "%d characters: not converted" % windows_length(
                  os.path.join(long_dir, name)))
    expected = outputs | {fits, too_long, too_wide, "last.zzz", "last.vkt"}
    check(set(os.listdir(long_dir)) == expected,
          "unexpected files: %s" % sorted(set(os.listdir(long_dir)) ^
                                          expected))

    # "Startup graphic" and "Stretch to fit" are still on from the clicks:
    # a black 20 x 10 picture fills the whole 84 x 48 logo.
    step("window: a PNG and a GIF picture, through the imaging component")
    pictures = os.path.join(files, "pictures")
    os.mkdir(pictures)
    names = ("black-png.png", "black-gif.GIF")
    for name in names:
        subprocess.run(["convert", "-size", "20x10", "xc:black",
                        os.path.join(pictures, name)], check=True)
    drop(window, [os.path.join(pictures, name) for name in names])
    wait_for(lambda: os.path.exists(os.path.join(pictures, "black-gif.vkt")),
             "the last picture's output")
    black = b"VKT \x01" + bytes([2, 0, 84, 48, 1]) + (b"\xff" * 10 +
                                                      b"\xf0") * 48
    for name in ("black-png.vkt", "black-gif.vkt"):
        check(read(os.path.join(pictures, name)) == black,
              name + " is not a black startup graphic")

    step("window: the results area shows the logo and the lines")
    import wine_results
    wine_results.check_results(window, layout, session.work, artifacts)

    # Wine keeps a closed window up for 2 s when no window manager takes
    # it down, so the four ways out run side by side.
    step("window: Close, Escape, Enter and the close box end it with 0")
    click(window, layout.centre(1))
    endings = [("Close", program)]
    for how in ("Escape", "Enter", "the close box"):
        # One at a time: a window that appears takes the focus.
        process = session.start_program(exe)
        endings.append((how, process))
        window = find_window(process)
        if how == "the close box":
            close_box(window)
        else:
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "Escape" if how == "Escape" else "Return")
    for how, process in endings:
        if how == "the close box":
            close_box_until_ended(process, window)
        wait_ended(process, how)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build, artifacts = (os.path.abspath(a) for a in argv)
    exe = os.path.join(build, "platform", "win32", "brassfinch.exe")
    tests = os.path.join(build, "tests", "brassfinch_tests.exe")
    work = tempfile.mkdtemp(prefix="brassfinch-wine-")
    session = None
    began = time.monotonic()
    try:
        step("resources and imports")
        check_resources(exe)
        check_imports(exe)
        check_imports(tests)

        step("starting Xvfb and a Wine prefix")
        session = Session(work)
        session.start_x()
        started = time.monotonic()
        session.start_wine()
        print("prefix ready in %.1f s" % (time.monotonic() - started))

        step("unit tests as a Windows program")
        started = time.monotonic()
        result = session.wine(tests, "--gtest_brief=1", capture_output=True,
                              text=True, timeout=600)
        sys.stdout.write(result.stdout[-4000:])
        check(result.returncode == 0,
              "the unit tests failed (%d)" % result.returncode)
        print("unit tests in %.1f s" % (time.monotonic() - started))

        check_window(session, exe, artifacts)
    except (Failure, subprocess.SubprocessError, OSError) as error:
        print("FAILED: %s" % error, file=sys.stderr)
        if session and os.path.exists(os.path.join(work, "xvfb.log")):
            sys.stderr.write(open(os.path.join(work, "xvfb.log")).read()[-2000:])
        return 1
    finally:
        step("stopping")
        if session:
            session.close()
        shutil.rmtree(work, ignore_errors=True)
        print("Wine tests took %.1f s" % (time.monotonic() - began))
    print("all Windows checks passed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main(sys.argv[1:]))
