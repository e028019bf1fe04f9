#!/usr/bin/python3
"""Makes the JPEG pictures the decoder tests read (tests/data/jpeg): one
asymmetric 37 x 23 picture of colour bands with a dark corner, saved as
baseline, progressive, grey, CMYK (Adobe's inverted inks), with restart
markers, and with every Exif orientation; and a 1200 x 700 photo-like
picture for reading reduced; each kind as cjpeg (from libjpeg-turbo-progs)
or Pillow writes it. Run it again after changing it:
  /usr/bin/python3 tests/tools/make_jpeg_fixtures.py tests/data/jpeg
"""
import io
import os
import subprocess
import sys

from PIL import Image

WIDTH, HEIGHT = 37, 23


def picture():
    image = Image.new("RGB", (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if x < 9 and y < 6:
                colour = (10, 10, 10)  # the dark top-left corner
            else:
                colour = ((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256)
            image.putpixel((x, y), colour)
    return image


def photo():
    """A 1200 x 700 picture with a photo's smooth shading and edges."""
    import math
    image = Image.new("RGB", (1200, 700))
    pixels = []
    for y in range(700):
        for x in range(1200):
            r = math.hypot(x - 400, y - 300)
            shade = 128 + 100 * math.sin(r / 37.0) * math.exp(-r / 900.0)
            band = 60 if (x // 150 + y // 120) % 2 else 0
            value = int(max(0, min(255, shade + band - 30)))
            pixels.append((value, (value * 3 + x // 5) % 256 if x > 800 else value,
                           255 - value))
    image.putdata(pixels)
    return image


def exif_orientation(value):
    # A little-endian TIFF header and one directory entry: tag 0x0112,
    # type SHORT, count 1, the value.
    tiff = (b"II*\x00" + (8).to_bytes(4, "little") + (1).to_bytes(2, "little")
            + (0x0112).to_bytes(2, "little") + (3).to_bytes(2, "little")
            + (1).to_bytes(4, "little") + value.to_bytes(2, "little")
            + b"\x00\x00" + (0).to_bytes(4, "little"))
    return b"Exif\x00\x00" + tiff


def with_app1(jpeg, payload):
    segment = b"\xff\xe1" + (len(payload) + 2).to_bytes(2, "big") + payload
    return jpeg[:2] + segment + jpeg[2:]


def cjpeg(image, *options):
    ppm = io.BytesIO()
    image.save(ppm, "PPM")
    return subprocess.run(["cjpeg", *options], input=ppm.getvalue(),
                          stdout=subprocess.PIPE, check=True).stdout


def main(folder):
    os.makedirs(folder, exist_ok=True)
    image = picture()
    files = {
        "baseline.jpg": cjpeg(image, "-quality", "95"),
        "progressive.jpg": cjpeg(image, "-quality", "95", "-progressive"),
        "grey.jpg": cjpeg(image.convert("L"), "-quality", "95"),
        "restarts.jpg": cjpeg(image, "-quality", "95", "-restart", "1B"),
        "subsampled.jpg": cjpeg(image, "-quality", "90", "-sample", "2x2"),
    }
    files["photo.jpg"] = cjpeg(photo(), "-quality", "85")
    cmyk = io.BytesIO()
    image.convert("CMYK").save(cmyk, "JPEG", quality=95)
    files["cmyk.jpg"] = cmyk.getvalue()
    # The picture stored as a camera would for each orientation: turned so
    # that applying the orientation gives the upright picture back.
    stored = {
        1: image,
        2: image.transpose(Image.Transpose.FLIP_LEFT_RIGHT),
        3: image.transpose(Image.Transpose.ROTATE_180),
        4: image.transpose(Image.Transpose.FLIP_TOP_BOTTOM),
        5: image.transpose(Image.Transpose.TRANSPOSE),
        6: image.transpose(Image.Transpose.ROTATE_90),
        7: image.transpose(Image.Transpose.TRANSVERSE),
        8: image.transpose(Image.Transpose.ROTATE_270),
    }
    for value, turned in stored.items():
        files["orientation%d.jpg" % value] = with_app1(
            cjpeg(turned, "-quality", "95"), exif_orientation(value))
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
