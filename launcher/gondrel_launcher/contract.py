"""What Gondrel's programs and the Python that drives them must agree on: control and string
ids, the texts of the string tables and dialog templates, the tray window's names, where the
radio stand-in keeps its mode, the retry of a file that another program holds, and the Wine
environment. Each is written once, in the C++ headers and resource scripts and in
tools/wine.env; the build turns the former into contract.json (tools/contract/contract_dump),
so renumbering a control or rewording a text changes no Python.

contract.json holds {"format": 1, "sources": [the files it was made from],
"gondrel"|"settings": {"ids": {name: number}, "strings": {id: text},
"dialogs": {id: {"caption": text, "class": text or null, "controls": {id: text}}}},
"ce_shell": {name: number}, "tray_names"|"radio_store"|"sharing_retry": {name: value}}, ids
of the tables as decimal texts. make install puts it and wine.env into
PREFIX/lib/gondrel/contract, beside the programs, where the installed launcher reads it. A
launcher in a source tree reads the one GONDREL_CONTRACT names, else build/win/contract.json;
such a file made before one of its sources last changed is refused as stale."""
import functools
import json
import os
import shlex
import sys

_PACKAGE = os.path.dirname(os.path.realpath(__file__))
_BASE = os.path.dirname(_PACKAGE)
if __package__:
    from .errors import WINE, LauncherError
else:  # run as a script by the shell tools (tools/screenshots.sh)
    sys.path.insert(0, _BASE)
    from gondrel_launcher.errors import WINE, LauncherError  # noqa: E402

FORMAT = 1  # the layout above; contract_dump writes the same number
_TREE = os.path.dirname(_BASE)  # launcher/.. in a source tree


class ContractError(LauncherError):
    """The contract data is missing, stale or lacks a name: the programs cannot be driven."""

    def __init__(self, message):
        super().__init__(message, WINE)


def installed_folder():
    """PREFIX/lib/gondrel when this package runs installed, else None: it then lies in the
    environment it runs in, PREFIX/lib/gondrel/venv, beside the programs and contract/."""
    environment = os.path.realpath(sys.prefix)
    folder = os.path.dirname(environment)
    inside = _PACKAGE.startswith(environment + os.sep)
    return folder if inside and os.path.isfile(os.path.join(folder, "gondrel.exe")) else None


def path(name, folder):
    """The contract file `name`: in the installed contract/ when installed, else in the
    source tree's `folder` (tools, ...)."""
    installed = installed_folder()
    if installed is not None:
        return os.path.join(installed, "contract", name)
    return os.path.join(_TREE, folder, name)


def data_path():
    """The contract.json to read, and whether it comes from a build (and may be stale). An
    installed launcher reads its own, whatever the environment says."""
    installed = installed_folder()
    if installed is not None:
        return os.path.join(installed, "contract", "contract.json"), False
    if os.environ.get("GONDREL_CONTRACT"):
        return os.path.abspath(os.environ["GONDREL_CONTRACT"]), True
    return os.path.join(_TREE, "build", "win", "contract.json"), True


def load(file_path, built=True):
    """The contract data in `file_path`; when `built`, checked against its sources' times."""
    remedy = "build Gondrel (make)" if built else "install Gondrel again (make install)"
    try:
        with open(file_path, encoding="utf-8") as f:
            data = json.load(f)
        written = os.stat(file_path).st_mtime_ns
    except FileNotFoundError:
        raise ContractError(f"{file_path} is missing: {remedy}") from None
    except OSError as error:
        raise ContractError(f"cannot read {file_path}: {error.strerror}") from None
    except ValueError as error:
        raise ContractError(f"{file_path} is no contract data ({error}): {remedy}") from None
    if not isinstance(data, dict) or data.get("format") != FORMAT:
        found = data.get("format") if isinstance(data, dict) else None
        raise ContractError(
            f"{file_path} has contract format {found}, this launcher reads {FORMAT}: {remedy}"
        )
    for source in data.get("sources", []) if built else []:
        try:
            changed = os.stat(source).st_mtime_ns
        except OSError:
            continue  # the data outlives a moved source tree
        if changed > written:
            raise ContractError(f"{file_path} is older than {source}: {remedy}")
    return data


@functools.cache
def _data():
    return load(*data_path())


def _part(name):
    if name not in _data():
        raise ContractError(f"{data_path()[0]} has no {name}: build Gondrel (make)")
    return _data()[name]


class Ids:
    """Named numbers of one header: id(name)."""

    def __init__(self, ids, where):
        self._ids = ids
        self.where = where

    def id(self, name):
        """The number `name` stands for (IDC_STOP, IDS_CONNECTING, ...)."""
        if name not in self._ids:
            raise ContractError(f"{self.where}: no id {name}")
        return self._ids[name]


class Resources(Ids):
    """The ids, string table and dialog templates of one program, as it was built with them."""

    def __init__(self, program, where):
        super().__init__(program["ids"], where)
        self._strings = program["strings"]
        self._dialogs = program["dialogs"]

    def string(self, name):
        """The string table's text of `name` (IDS_...)."""
        return self._entry(self._strings, name, f"{name} is not in the string table")

    def caption(self, dialog):
        """The caption of dialog template `dialog` (IDD_...), empty when it has none."""
        return self._dialog(dialog)["caption"]

    def window_class(self, dialog):
        """The window class of dialog template `dialog` as compiled (the resource compiler
        writes it in capitals; classes are found regardless of case), None when it names none."""
        return self._dialog(dialog)["class"]

    def control_text(self, dialog, control):
        """The text a control of dialog template `dialog` is created with; a picture has none."""
        return self._entry(
            self._dialog(dialog)["controls"], control, f"{dialog} has no control {control}"
        )

    def _dialog(self, name):
        return self._entry(self._dialogs, name, f"no dialog {name}")

    def _entry(self, table, name, missing):
        key = str(self.id(name))
        if key not in table:
            raise ContractError(f"{self.where}: {missing}")
        return table[key]


@functools.cache
def resources(program):
    """The Resources of "gondrel" or "settings"."""
    return Resources(_part(program), f"{program} in {data_path()[0]}")


def ce_shell():
    """The handheld shell stand-in's ids: CE_MENUBAR_CONTROL_ID, CEMB_PRESSITEM."""
    return Ids(_part("ce_shell"), f"ce_shell in {data_path()[0]}")


def tray_names():
    """The tray window's class and registered message names, and its answers, as written in
    the header both the tray stand-in and Gondrel include: {"kTrayWindowClass": its class,
    "kTrayRadioOff": its number, ...}."""
    return _part("tray_names")


def radio_store():
    """Where the Bluetooth library stand-in keeps the radio mode: {"kRadioModeKey": the key
    under HKEY_CURRENT_USER, "kRadioModeValue": the value's name}."""
    return _part("radio_store")


def sharing_retry():
    """How long an open of a file that another program holds is tried again, and the pause
    between two tries, in milliseconds: {"kSharingRetryMs": ..., "kSharingRetryPauseMs": ...},
    as both programs use them."""
    return _part("sharing_retry")


@functools.cache
def wine_environment():
    """The settings of tools/wine.env: {"wine_dll_overrides": ..., "wine_loader": ...}."""
    env_path = path("wine.env", "tools")
    try:
        with open(env_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as error:
        raise ContractError(f"cannot read {env_path}: {error.strerror}") from None
    settings = {}
    for number, line in enumerate(lines, 1):
        words = shlex.split(line, comments=True)
        if not words:
            continue
        name, equals, value = words[0].partition("=")
        if len(words) != 1 or not equals:
            raise ContractError(f"{env_path}:{number}: not NAME=VALUE")
        settings[name] = value
    return settings


def main(argv):
    """contract.py PROGRAM id|string NAME prints one id or text, for shell scripts."""
    if len(argv) != 3 or argv[1] not in ("id", "string"):
        print("usage: contract.py gondrel|settings id|string NAME", file=sys.stderr)
        return 2
    program, kind, name = argv
    try:
        read = resources(program)
        print(read.id(name) if kind == "id" else read.string(name))
    except ContractError as error:
        print(f"contract.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
