"""A private Wine prefix, as a context manager, and the programs run in it.

    with xvfb(), wine_prefix() as wine:
        program = wine.start(exe)       # ended when the block ends
        result = wine.run(tests, "--gtest_brief=1", capture_output=True)

HOME, TMPDIR and the prefix live in one temporary folder; at the end the
programs still running are killed, the Wine server is stopped and waited
for, and the folder is removed, all in one `finally`.
"""

import contextlib
import os
import shutil
import subprocess
import tempfile



class WinePrefix:
    def __init__(self, work):
        self.work = work
        self.programs = []
        for name in ("home", "tmp", "prefix"):
            os.makedirs(os.path.join(work, name))
        self.env = dict(os.environ)
        self.env.update({
            "HOME": os.path.join(work, "home"),
            "TMPDIR": os.path.join(work, "tmp"),
            "WINEPREFIX": os.path.join(work, "prefix"),
            "WINEDEBUG": "-all",
            # No runtime-install dialogs, no menu entries.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            # File names on the Unix side are UTF-8.
            "LC_ALL": "C.UTF-8",
        })

    def run(self, *args, **kwargs):
        """Runs a Windows program to its end (subprocess.run's keywords)."""
        return subprocess.run(["wine"] + [str(a) for a in args], env=self.env,
                              **kwargs)

    def start(self, exe, *args, cwd=None, env=None):
        """Starts a Windows program (in `env`, by default the prefix's);
        its process is Wine's for it, whose exit status is the program's."""
        process = subprocess.Popen(["wine", exe] + list(args),
                                   env=env or self.env,
                                   cwd=cwd or self.work,
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.programs.append(process)
        return process

    def set_dpi(self, dpi):
        self.run("reg", "add", "HKCU\\Control Panel\\Desktop", "/v",
                 "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f",
                 check=True, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)


@contextlib.contextmanager
def wine_prefix(prefix="brassfinch-wine-"):
    """A fresh prefix on DISPLAY's server, booted; `prefix` names the
    temporary folder (short, for tests of long paths)."""
    work = tempfile.mkdtemp(prefix=prefix)
    wine = WinePrefix(work)
    server_started = False
    try:
        # The server first, so that wineboot and every program share it.
        subprocess.run(["wineserver", "-p"], env=wine.env, check=True)
        server_started = True
        subprocess.run(["wine", "wineboot", "-i"], env=wine.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180)
        yield wine
    finally:
        for process in wine.programs:
            if process.poll() is None:
                process.kill()
                process.wait()
        if server_started:
            subprocess.run(["wineserver", "-k"], env=wine.env)
            subprocess.run(["wineserver", "-w"], env=wine.env)
        shutil.rmtree(work, ignore_errors=True)


def windows_length(path):
    """The length of a Unix path as Wine hands it over: Z: and the path."""
    return 2 + len(path)
