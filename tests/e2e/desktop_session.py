"""A desktop for the tests of the launcher and the docs: Xvfb on a display it picks itself,
and openbox on it, the small window manager that maps, raises and focuses windows as a
desktop does."""
import os
import subprocess

from wine_env import wait_until


def start_window_manager(display):
    """openbox on the display, once it manages windows: the desktop that Gondrel's windows
    and message box get mapped, raised and focused on."""
    manager = subprocess.Popen(
        ["openbox", "--sm-disable"],
        env=dict(os.environ, DISPLAY=display),
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )

    def managing():
        if manager.poll() is not None:
            raise AssertionError("openbox ended at its start")
        probe = subprocess.run(
            ["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"],
            capture_output=True,
            text=True,
        )
        return "window id" in probe.stdout

    wait_until(managing, 30, 0.1, "openbox on " + display)
    return manager


def start_xvfb():
    """Xvfb on a display it picks itself; (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_end,),
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


class Desktop:
    """Xvfb with openbox, this process's DISPLAY (for the window driver too) until close()."""

    def __init__(self):
        self.xvfb, self.display = start_xvfb()
        self.manager = start_window_manager(self.display)
        self.saved_display = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.display

    def close(self):
        if self.saved_display is None:
            del os.environ["DISPLAY"]
        else:
            os.environ["DISPLAY"] = self.saved_display
        self.manager.terminate()
        self.manager.wait()
        self.xvfb.kill()  # xclip, serving the last text, ends with its display
        self.xvfb.wait()
