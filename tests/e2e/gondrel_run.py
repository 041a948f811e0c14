"""One run of gondrel.exe and its status window, as a user meets them."""

import os
import time

import windriver as wd
from shared_names import GONDREL
from wine_env import Program, env, wait_until

# The status window's controls.
LAMP, STOP, STATUS_LINE, VERSION = (
    GONDREL.id(name) for name in ("IDC_LAMP", "IDC_STOP", "IDC_STATUS_LINE", "IDC_VERSION")
)
VERSION_TEXT = GONDREL.control_text("IDD_STATUS", "IDC_VERSION")
SUCCESS_CAPTION = GONDREL.string("IDS_SUCCESS_CAPTION")
ERROR_CAPTION = GONDREL.string("IDS_ERROR_CAPTION")
WAITING = GONDREL.string("IDS_WAITING_FOR_GPS")
CONNECTING = GONDREL.string("IDS_CONNECTING")


class GondrelRun:
    """gondrel.exe started with a command line (split at spaces, as the shell of the device
    passes launch arguments), from the install directory so that its "settings.ini" is used.
    """

    def __init__(self, arguments="", folder=None, extra_env=None):
        folder = folder or env().bin
        self.program = Program(
            os.path.join(folder, "gondrel.exe"), arguments.split(), cwd=folder, extra_env=extra_env
        )
        self.hwnd = None

    def status_window(self, timeout=20):
        """The status window: the dialog that holds the version label."""
        if self.hwnd is None or not wd.exists(self.hwnd):
            self.hwnd = wd.wait_window(child=VERSION, timeout=timeout)
        return self.hwnd

    def status(self):
        return wd.text(self.status_window(), STATUS_LINE)

    def wait_status(self, expected, timeout=20):
        wd.wait_text(self.status_window(), STATUS_LINE, expected, timeout)

    def lamp(self):
        return wd.image(self.status_window(), LAMP)

    def press_stop(self):
        wd.click(self.status_window(), STOP)

    def lamp_changes(self, count, timeout=30):
        """Watches the lamp until it has changed count times: [(seconds, handle), ...],
        the first entry being the picture shown when watching began."""
        seen = [(time.monotonic(), self.lamp())]

        def changed():
            now, picture = time.monotonic(), self.lamp()
            if picture != seen[-1][1]:
                seen.append((now, picture))
            return len(seen) > count

        wait_until(changed, timeout, interval=0.02, what="%d lamp changes" % count)
        return seen

    def wait_exit(self, timeout=30):
        return self.program.wait(timeout)

    def running(self):
        return self.program.running()

    def close(self):
        self.program.close()
