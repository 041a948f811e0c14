"""The Linux guide, against which the tests check the launcher's texts: every text about a
wait appears in the guide as the launcher prints it (digits may differ)."""
import os
import re

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
with open(os.path.join(REPO, "docs", "linux-desktop.md"), encoding="utf-8") as _guide:
    TEXT = _guide.read()


def masked(text):
    """Digits may differ (a count of satellites, a port)."""
    return re.sub(r"[0-9]+", "#", text)


def shows(text, replacements=()):
    """Whether the guide shows `text` as `gondrel: TEXT`, once the (found, shown) pairs of
    `replacements` (a test's device, address or file for the guide's) are made."""
    for found, shown in replacements:
        text = text.replace(found, shown)
    return masked(f"`gondrel: {text}`") in masked(TEXT)
