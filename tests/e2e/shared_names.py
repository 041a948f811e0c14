"""The ids, texts and names the programs are built with, and the Wine environment they run
in, as the build wrote them into the contract data from where they are written (the resource
scripts, their id headers, the tray's and the stand-in shell's headers) and tools/wine.env,
read by the launcher's reader, so that no test copies one and renumbering a control changes
no test."""

import os
import sys

_REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(_REPO, "launcher"))

from gondrel_launcher import contract  # noqa: E402

GONDREL = contract.resources("gondrel")  # gondrel.rc, gondrel_ids.h
SETTINGS = contract.resources("settings")  # settings.rc, settings_ids.h
CE_SHELL = contract.ce_shell()  # CE_MENUBAR_CONTROL_ID, CEMB_PRESSITEM
TRAY = contract.tray_names()  # {"kTrayWindowClass": ..., "kTrayRadioOff": ..., ...}
RADIO = contract.radio_store()  # {"kRadioModeKey": ..., "kRadioModeValue": ...}
WINE = contract.wine_environment()  # tools/wine.env: {"wine_debug_programs": ..., ...}
