"""A headless Chromium driven through its DevTools protocol, and a static
server for the page on 127.0.0.1: what the web page's tests and benchmarks
run the page in."""

import base64
import contextlib
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class BrowserError(Exception):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
    }

    def log_message(self, *args):
        pass

    def send_head(self):
        self.server.requests.append(self.path)
        return super().send_head()


@contextlib.contextmanager
def static_server(folder):
    """Serves `folder` on a free port of 127.0.0.1; yields the server, whose
    `url` is the page's address and `requests` every path asked for. Left early by `server.shutdown()`."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.url = "http://127.0.0.1:%d/" % server.server_address[1]
    # Every path asked for, in order.
    server.requests = []
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


def chromium_path():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no Chromium on PATH")


class Page:
    """One page of the browser, over its DevTools WebSocket. Events are kept
    in `events` as they arrive, in order."""

    def __init__(self, socket):
        self.socket = socket
        self.next_id = 0
        self.events = []
        self.watched = set()

    def send(self, method, timeout=60, session=None, **params):
        """Calls a method of the page, or of the target attached as
        `session` (a worker); its result."""
        self.next_id += 1
        request = self.next_id
        message = {"id": request, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            self.socket.settimeout(max(0.05, deadline - time.monotonic()))
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                raise BrowserError("%s got no answer in %d s" % (method, timeout))
            if message.get("id") == request:
                if "error" in message:
                    raise BrowserError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def requests(self):
        """Every request the page and its workers made, in order: URLs."""
        self.pump(0.05)
        for event in self.events:
            if event["method"] == "Target.attachedToTarget":
                session = event["params"]["sessionId"]
                if session not in self.watched:
                    self.watched.add(session)
                    self.send("Network.enable", session=session)
                    self.send("Runtime.runIfWaitingForDebugger", session=session)
        return [event["params"]["request"]["url"] for event in self.events
                if event["method"] == "Network.requestWillBeSent"]

    def pump(self, seconds):
        """Takes the events that arrive within `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.socket.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                return
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression, promises awaited."""
        result = self.send("Runtime.evaluate", timeout=timeout,
                           expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression[:80],
                                           result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, interval=0.05):
        """Waits until the expression is true; its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("not true after %d s: %s" % (timeout, expression))
            self.pump(interval)

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    def set_files(self, selector, paths):
        """Gives the files to an <input type=file>, as choosing them does."""
        document = self.send("DOM.getDocument")
        node = self.send("DOM.querySelector", nodeId=document["root"]["nodeId"],
                         selector=selector)
        self.send("DOM.setFileInputFiles", nodeId=node["nodeId"],
                  files=[os.path.abspath(p) for p in paths])

    def screenshot(self, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(clip, scale=1)
        return base64.b64decode(self.send("Page.captureScreenshot", **params)["data"])

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y,
                      button="left", clickCount=1)


@contextlib.contextmanager
def chromium(width=1024, height=768, scale=1):
    """A headless Chromium with one page; yields the Page."""
    profile = tempfile.mkdtemp(prefix="brassfinch-chromium-")
    command = [chromium_path(), "--headless", "--disable-gpu", "--disable-quic",
               "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync",
               "--disable-default-apps", "--mute-audio",
               "--autoplay-policy=no-user-gesture-required",
               "--user-data-dir=" + profile, "--remote-debugging-port=0",
               "--window-size=%d,%d" % (width, height),
               "--force-device-scale-factor=%s" % scale, "about:blank"]
    # Chromium will not start as root with its sandbox; the people who use
    # the page are no root.
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    socket = None
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        def active_port():
            try:
                with open(port_file) as lines:
                    return int(lines.read().split()[0])
            except (OSError, IndexError, ValueError):
                return None
        while not active_port():
            if process.poll() is not None or time.monotonic() > deadline:
                raise BrowserError("Chromium did not start")
            time.sleep(0.05)
        port = active_port()
        targets = json.load(urllib.request.urlopen(
            "http://127.0.0.1:%d/json/list" % port, timeout=10))
        page_target = next(t for t in targets if t["type"] == "page")
        socket = websocket.create_connection(page_target["webSocketDebuggerUrl"],
                                             timeout=30, suppress_origin=True)
        page = Page(socket)
        for domain in ("Page", "Runtime", "DOM", "Network"):
            page.send(domain + ".enable")
        # The page's workers too, so that their requests are seen.
        page.send("Target.setAutoAttach", autoAttach=True,
                  waitForDebuggerOnStart=False, flatten=True)
        yield page
    finally:
        if socket:
            socket.close()
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(profile, ignore_errors=True)
