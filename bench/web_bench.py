"""The web page's figures, in one run of one headless Chromium: a small job
per file beside brassfinch-convert per file, a 4000 x 3000 PNG stretched
beside the browser decoding it alone, the page's size as a server would send
it compressed, how soon after loading it can convert, and the converter's
memory after the largest pictures.

Run: bench/web_bench.py build/web build/ci/brassfinch-convert"""

import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                "tests", "web"))
import browser  # noqa: E402

RUNS = 5


def convert_in_page(page, paths):
    """Seconds from the page taking the files to its last line shown, as
    the page measures it."""
    first = page.evaluate("window.brassfinchPage.results.length")
    page.set_files("#choose", paths)
    page.wait_for("window.brassfinchPage.results.length >= %d && "
                  "window.brassfinchPage.pending === 0" % (first + len(paths)), 600)
    return page.evaluate("window.brassfinchPage.lastDropMilliseconds") / 1000


def browser_read(page, paths):
    """Seconds per file the page takes to read the files alone, each on its
    own as a worker reads them, the best of RUNS."""
    page.evaluate("""(() => { if (!document.getElementById('bench-files')) {
        const input = document.createElement('input'); input.type = 'file';
        input.multiple = true; input.id = 'bench-files'; input.hidden = true;
        document.body.append(input); } })()""")
    page.set_files("#bench-files", paths)
    return page.evaluate("""(async () => {
        const files = Array.from(document.getElementById('bench-files').files);
        const times = [];
        for (let i = 0; i < %d; ++i) {
          const start = performance.now();
          await Promise.all(files.map((f) => f.arrayBuffer()));
          times.push(performance.now() - start);
        }
        return Math.min(...times) / 1000 / files.length; })()""" % RUNS)


def browser_decode(page, path):
    """Seconds the browser takes to decode a picture to colours alone, in a
    worker as the page does, the best of RUNS."""
    page.evaluate("""(() => { if (!document.getElementById('bench-file')) {
        const input = document.createElement('input'); input.type = 'file';
        input.id = 'bench-file'; input.hidden = true; document.body.append(input); } })()""")
    page.set_files("#bench-file", [path])
    return page.evaluate("""(async () => {
        const source = `onmessage = async (event) => {
          const start = performance.now();
          const bitmap = await createImageBitmap(event.data,
              {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const context = canvas.getContext('2d', {willReadFrequently: true});
          context.drawImage(bitmap, 0, 0);
          context.getImageData(0, 0, bitmap.width, bitmap.height);
          bitmap.close();
          postMessage(performance.now() - start); };`;
        const worker = new Worker(URL.createObjectURL(new Blob([source])));
        const file = document.getElementById('bench-file').files[0];
        const times = [];
        for (let i = 0; i < %d; ++i) {
          worker.postMessage(file);
          times.push(await new Promise(r => worker.onmessage = (e) => r(e.data)));
        }
        worker.terminate();
        return Math.min(...times) / 1000; })()""" % RUNS)


def main(web, convert):
    work = tempfile.mkdtemp(prefix="brassfinch-web-bench-")
    try:
        small = os.path.join(work, "small")
        os.mkdir(small)
        logo = Image.new("RGB", (84, 48), "white")
        for x in range(0, 84, 3):
            logo.putpixel((x, x % 48), (0, 0, 0))
        names = []
        for i in range(200):
            name = "logo%03d.bmp" % i
            logo.save(os.path.join(small, name))
            names.append(name)
        photo = os.path.join(work, "photo.png")
        Image.effect_mandelbrot((4000, 3000), (-2.2, -1.2, 1.0, 1.2), 200).convert(
            "RGB").save(photo)

        native = []
        for _ in range(RUNS):
            start = time.monotonic()
            subprocess.run([convert, "-q", "--"] + names, cwd=small, check=True)
            native.append((time.monotonic() - start) / len(names))

        sizes = {}
        for name in sorted(os.listdir(web)):
            with open(os.path.join(web, name), "rb") as source:
                data = source.read()
            sizes[name] = (len(data), len(gzip.compress(data, 9)))

        with browser.static_server(web) as server, browser.chromium() as page:
            start = time.monotonic()
            page.navigate(server.url)
            page.wait_for("document.body && document.body.dataset.ready === 'true'", 30,
                          interval=0.002)
            ready = time.monotonic() - start
            first = convert_in_page(page, [os.path.join(small, names[0])])
            in_page = [convert_in_page(page, [os.path.join(small, n) for n in names]) /
                       len(names) for _ in range(RUNS)]
            read_alone = browser_read(page, [os.path.join(small, n) for n in names])
            in_worker = page.evaluate(
                "window.brassfinchPage.results.slice(-%d).map(r => r.milliseconds)" % len(names))
            page.evaluate("document.querySelector('input[name=choice][value=\"3\"]')"
                          ".checked = true; document.getElementById('stretch').checked = true")
            stretched = [convert_in_page(page, [photo]) for _ in range(RUNS)]
            decoded = browser_decode(page, photo)
            page.evaluate("window.brassfinchPage.worker.postMessage({type: 'memory'})")
            page.wait_for("window.brassfinchPage.memory > 0", 10)
            memory = page.evaluate("window.brassfinchPage.memory")

        page_ms = statistics.median(in_page) * 1000
        native_ms = statistics.median(native) * 1000
        print("small job per file: page %.2f ms (%.2f ms of it in the converter's "
              "thread; the browser reading the files alone %.2f ms), "
              "brassfinch-convert %.2f ms: %.2fx" % (
                  page_ms, statistics.median(in_worker), read_alone * 1000, native_ms,
                  page_ms / native_ms))
        print("4000 x 3000 PNG stretched: page %.0f ms, the browser decoding it alone "
              "%.0f ms: %.2fx" % (statistics.median(stretched) * 1000, decoded * 1000,
                                   statistics.median(stretched) / decoded))
        total = sum(compressed for _, compressed in sizes.values())
        print("page size: %.0f KB, %.0f KB compressed (%s)" % (
            sum(raw for raw, _ in sizes.values()) / 1024, total / 1024,
            ", ".join("%s %.1f" % (n, c / 1024) for n, (_, c) in sizes.items())))
        print("ready to convert %.0f ms after the page was asked for; first file "
              "converted %.0f ms later" % (ready * 1000, first * 1000))
        print("converter memory after the large picture: %.0f MB (at most 64 MB)"
              % (memory / 1048576))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
