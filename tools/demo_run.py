#!/usr/bin/env python3
"""One demonstration run of gondrel.exe (called by demo.sh, which sets up the prefix).

    demo_run.py serial|api

serial: a real recording is replayed at 4800-baud pace on a pseudo-terminal that the prefix
knows as COM5:, and Gondrel reads it. api: a private gpsd (gpsfake) plays the recording,
and Gondrel asks it through gpsapi.dll. Prints what the user sees (the status line, the
message) and what reached the clipboard. Without a display the window driver answers the
message box; with one the user may press OK (it is answered after a while anyway).
"""

import os
import subprocess
import sys
import time

_REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(_REPO, "tests", "e2e"))
sys.path.insert(0, os.path.join(_REPO, "launcher"))

import gondrel_e2e as e2e  # noqa: E402
from gondrel_e2e import wd  # noqa: E402
from private_gpsd import start_gpsfake, stop_process_group  # noqa: E402
from gondrel_launcher import map_link  # noqa: E402

RECORDING = "st-teseo-liv3f.log"
ARGUMENTS = "n 0 0 1 1"  # normal map, no lite page, no Bluetooth, coordinates, verify
LINK_ARGUMENTS = "n 0 0 0 1"  # the same with the map link instead of the coordinates
USER_ANSWER_SECONDS = 20


def say(text):
    print(text, flush=True)


def watch(run, started):
    """Prints each new status text until a message box is up; gives (box, last status)."""
    shown = None
    while True:
        boxes = [w for w in wd.windows() if w.caption in (e2e.SUCCESS_CAPTION, e2e.ERROR_CAPTION)]
        if boxes:
            return wd.wait_message_box(boxes[0].caption, timeout=5), shown
        if not run.running():
            return None, shown
        try:
            status = run.status()
        except AssertionError:
            status = shown
        if status != shown:
            say("[%4.1f s] status line: %s" % (time.monotonic() - started, status or "(empty)"))
            shown = status
        time.sleep(0.1)


def show_result(run, started, display):
    box, shown = watch(run, started)
    if box is None:
        say("Gondrel ended without a message (exit code %d)" % run.wait_exit())
        return 1
    say('[%4.1f s] message box "%s": %s' % (time.monotonic() - started, box.caption, box.text))
    status = run.status()
    if status != shown:
        say("[%4.1f s] status line: %s" % (time.monotonic() - started, status or "(empty)"))
    copied = wd.clipboard()
    say("clipboard: %s" % (copied if copied is not None else "(no text)"))
    if display:
        desktop = subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], capture_output=True, timeout=10
        )
        say("desktop clipboard (xclip): %s" % desktop.stdout.decode("utf-8", "replace"))
        say("press OK in the message box (answered for you in %d s)" % USER_ANSWER_SECONDS)
        try:
            wd.wait_gone(box.hwnd, USER_ANSWER_SECONDS)
        except AssertionError:
            wd.answer(box)
    else:
        wd.answer(box)
    code = run.wait_exit(30)
    say("Gondrel ended with exit code %d" % code)
    opening = display and arguments() == LINK_ARGUMENTS
    map_link.after_run(copied, e2e.env().bin, opening, lambda text: say("note: " + text))
    return 0 if code == 0 and box.caption == e2e.SUCCESS_CAPTION else 1


def arguments():
    return LINK_ARGUMENTS if os.environ.get("GONDREL_DEMO_LINK") == "1" else ARGUMENTS


def demo_serial(display):
    recording = e2e.sample(RECORDING)
    with e2e.PtyPort(5) as port:
        say("replaying %s at 4800 baud on %s (%s)" % (RECORDING, port.name, port.port_path))
        started = time.monotonic()
        run = e2e.GondrelRun("%s %s" % (port.name, arguments()))
        try:
            run.status_window()
            port.replay(recording, "--loop")
            return show_result(run, started, display)
        finally:
            run.close()


def demo_api(display):
    if not os.path.exists(os.path.join(e2e.env().bin, "gpsapi.dll")):
        say("gpsapi.dll is not in %s yet: the GPS driver path cannot run" % e2e.env().bin)
        return 1
    recording = e2e.sample(RECORDING)
    gpsd, port = start_gpsfake(recording, log_path=os.path.join(e2e.env().scratch, "gpsfake.log"))
    try:
        say("gpsfake plays %s on 127.0.0.1:%d" % (RECORDING, port))
        started = time.monotonic()
        run = e2e.GondrelRun(
            "API " + arguments(), extra_env={"GONDREL_GPSD": "127.0.0.1:%d" % port}
        )
        try:
            return show_result(run, started, display)
        finally:
            run.close()
    finally:
        stop_process_group(gpsd)


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    source = sys.argv[1] if len(sys.argv) > 1 else "serial"
    display = bool(os.environ.get("DISPLAY"))
    say(
        "Gondrel demo: %s source, %s"
        % (source, "on the display " + os.environ["DISPLAY"] if display else "headless")
    )
    keeper = wd.DesktopKeeper().start()
    try:
        if source == "serial":
            return demo_serial(display)
        if source == "api":
            return demo_api(display)
        say("unknown source %r: serial or api" % source)
        return 2
    finally:
        keeper.stop()


if __name__ == "__main__":
    sys.exit(main())
