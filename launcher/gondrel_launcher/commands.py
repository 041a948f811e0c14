"""The commands gondrel and gondrel-settings (launcher/pyproject.toml names them; bin/ runs
them from the source tree). The modules of a run read the contract data as they load, so
they are imported here, where data that is missing or stale is told as a message and an
exit code rather than a traceback."""

import importlib
import sys

from .errors import LauncherError


def _run(module, command):
    try:
        main = importlib.import_module(module).main
    except LauncherError as fault:
        print(f"{command}: {fault}", file=sys.stderr)
        return fault.exit_code
    return main()


def gondrel():
    return _run("gondrel_launcher.session", "gondrel")


def gondrel_settings():
    return _run("gondrel_launcher.settings", "gondrel-settings")
