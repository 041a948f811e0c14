"""Keeps Gondrel's text pasteable after Gondrel ends. Under X11 a selection lives only as
long as its owner, and Wine's ends about a second after the last Wine program; xclip (or
wl-copy on Wayland) takes the text over and serves it from the background until something
else is copied. It is also made the primary selection, so that a middle-click pastes it."""
import os
import shutil
import subprocess


def _tool():
    """(a command for each selection, what to install) for this session's desktop, or None
    headless."""
    if os.environ.get("WAYLAND_DISPLAY"):
        return [["wl-copy"], ["wl-copy", "--primary"]], "wl-clipboard"
    if os.environ.get("DISPLAY"):
        return [["xclip", "-selection", name, "-in"] for name in ("clipboard", "primary")], "xclip"
    return None


def has_desktop():
    return _tool() is not None


def keep(text):
    """Hands `text` to the desktop's clipboard tool; None when done, else why not."""
    tool = _tool()
    if tool is None:
        return "there is no desktop session to keep it on"
    commands, package = tool
    name = commands[0][0]
    if shutil.which(name) is None:
        return (
            f"{name} is not installed, so the clipboard empties when Gondrel "
            f"ends (install {package} to keep it)"
        )
    for command in commands:
        # The tool forks and serves the text from the background: it gets none of our
        # streams, so a reader of our output is not kept waiting for it.
        try:
            result = subprocess.run(
                command,
                input=text.encode("utf-8"),
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                start_new_session=True,
                timeout=10,
            )
        except subprocess.TimeoutExpired:
            return f"{name} did not take the text"
        if result.returncode != 0:
            return f"{name} failed"
    return None
