"""Windows programs read as files: their resources (dialog templates,
manifests, version, icons) and the DLLs they import."""

import os
import xml.etree.ElementTree as ElementTree
import struct
import subprocess

from .checks import Failure, check

MINGW = "x86_64-w64-mingw32-"
RT_ICON = 3
RT_DIALOG = 5
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
# DLLs that every Windows system has; winmm.dll holds the sound call,
# ole32.dll the picture decoders' component calls, comdlg32.dll the save
# dialog.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll",
               "comctl32.dll", "advapi32.dll", "msvcrt.dll", "winmm.dll",
               "ole32.dll", "comdlg32.dll"}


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
    """An extended dialog template: its fields and its controls as (id,
    class, text, x, y, width, height, style, extended style)."""
    version, signature, _, ex_style, style, count, x, y, cx, cy = (
        struct.unpack_from("<HHIIIHhhhh", data, 0))
    check((version, signature) == (1, 0xFFFF),
          "the dialog is not an extended template")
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


def manifest_settings(entries):
    """The text of each element of the application manifest, by tag."""
    check((RT_MANIFEST, 1) in entries, "no application manifest")
    manifest = ElementTree.fromstring(entries[(RT_MANIFEST, 1)][1])
    return manifest, {e.tag.split("}")[-1]: (e.text or "").strip()
                      for e in manifest.iter()}


def imports(exe):
    """The names of the DLLs the program imports, lower-cased."""
    dump = subprocess.run([MINGW + "objdump", "-p", exe], check=True,
                          capture_output=True, text=True).stdout
    return {line.split(":", 1)[1].strip().lower()
            for line in dump.splitlines() if "DLL Name:" in line}


def check_imports(exe, allowed=SYSTEM_DLLS):
    """The program imports something, and nothing but `allowed` DLLs."""
    dlls = imports(exe)
    check(dlls, "%s imports nothing?" % exe)
    check(dlls <= allowed, "%s needs %s" % (
        os.path.basename(exe), ", ".join(sorted(dlls - allowed))))
    print("%s imports %s" % (os.path.basename(exe), ", ".join(sorted(dlls))))
