"""The Windows window program under Wine, for one test, as a context
manager: started in a prefix, its window found and measured.

    with win32_window(wine, exe) as program:
        click(program.window, program.layout.centre(CLOSE))
        wait_ended(program.process, "Close")
"""

import contextlib
import os

from .program import Running
from .win32_layout import Layout
from .window import find_window, window_size


def window_program(build):
    """The window program in a cross build folder."""
    return os.path.join(build, "platform", "win32", "brassfinch.exe")


@contextlib.contextmanager
def win32_window(wine, exe, args=(), cwd=None, env=None):
    process = wine.start(exe, *args, cwd=cwd, env=env)
    try:
        window = find_window(process)
        yield Running(process, window, Layout(*window_size(window)))
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
