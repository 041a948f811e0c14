"""What Gondrel's programs and the Python that drives them must agree on, read from the one
place each is written: control and string ids from resources/*_ids.h, texts from the string
tables and dialog templates of resources/*.rc, the tray window's names from
platform/bttray/tray_names.h, the retry of a file that another program holds from
common/sharing_retry.h, where the radio stand-in keeps its mode from
platform/bthutil/radio_store.h, and the Wine environment from tools/wine.env. So renumbering a
control or rewording a text changes no Python.

make install copies those files into contract/ beside this package; in a source tree they
are read where they are."""
import functools
import os
import re
import shlex
import sys

_BASE = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
_INSTALLED = os.path.join(_BASE, "contract")
_TREE = os.path.dirname(_BASE)  # launcher/.. in a source tree


class ContractError(Exception):
    """A contract file is missing or says something this reader cannot follow."""


def path(name, folder):
    """The contract file `name`: beside the package when installed, else in the source tree's
    `folder` (resources, tools, ...)."""
    if os.path.isdir(_INSTALLED):
        return os.path.join(_INSTALLED, name)
    return os.path.join(_TREE, folder, name)


def _read(file_path):
    try:
        with open(file_path, encoding="utf-8") as f:
            return f.read()
    except OSError as error:
        raise ContractError(f"cannot read {file_path}: {error.strerror}") from None


# Tokens of a resource script or header: string literals (a quote inside is written ""),
# names, numbers and single punctuation; comments and preprocessor lines are skipped apart.
_TOKEN = re.compile(r'"(?:[^"\n]|"")*"|[A-Za-z_]\w*|0[xX][0-9a-fA-F]+|\d+|\S')
_COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|("(?:[^"\n]|"")*")', re.S)
_DEFINE = re.compile(r"^\s*#\s*define\s+(\w+)\s+(.+?)\s*$", re.M)
_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
_ESCAPES = {"n": "\n", "t": "\t", "\\": "\\", "r": "\r", "0": "\0"}


def _uncomment(text):
    return _COMMENT.sub(lambda m: m.group(1) or " ", text)


def _literal(token):
    body = token[1:-1].replace('""', '"')
    return re.sub(r"\\(.)", lambda m: _ESCAPES.get(m.group(1), m.group(1)), body)


# The Win32 numbers our own headers build on (CEMB_PRESSITEM is WM_USER + 500).
_WIN32 = {"WM_USER": 0x0400, "WM_APP": 0x8000}


class Header:
    """The #defines of C headers: numbers, sums and unions of numbers ((WM_USER + 500),
    A | B), and texts made of literals and names of texts."""

    def __init__(self, *paths):
        self.where = paths[0] if paths else ""
        self.defines = {}
        for header_path in paths:
            self._add(header_path)

    def _add(self, header_path):
        for name, value in _DEFINE.findall(_uncomment(_read(header_path))):
            self.defines[name] = _TOKEN.findall(value)

    def _resolve(self, token, what):
        if token.startswith('"'):
            return _literal(token)
        if token[0].isdigit():
            return int(token, 0)
        if token in self.defines:
            return self._value(self.defines[token], what)
        if token in _WIN32:
            return _WIN32[token]
        raise ContractError(f"{self.where}: {what}: {token} is not defined")

    def _value(self, tokens, what):
        """A text when every part is one, else a number (operators from left to right)."""
        parts = [self._resolve(t, what) for t in tokens if t not in ("(", ")", "+", "|")]
        if parts and all(isinstance(part, str) for part in parts):
            return "".join(parts)
        total, operator = 0, "+"
        numbers = iter(parts)
        for token in tokens:
            if token in ("+", "|"):
                operator = token
            elif token not in ("(", ")"):
                number = next(numbers)
                if not isinstance(number, int):
                    raise ContractError(f"{self.where}: {what}: cannot read {' '.join(tokens)}")
                total = total + number if operator == "+" else total | number
        if not parts:
            raise ContractError(f"{self.where}: {what}: cannot read {' '.join(tokens)}")
        return total

    def id(self, name):
        """The number `name` stands for (IDC_STOP, IDS_CONNECTING, ...)."""
        if name not in self.defines:
            raise ContractError(f"{self.where}: no id {name}")
        value = self._value(self.defines[name], name)
        if not isinstance(value, int):
            raise ContractError(f"{self.where}: {name} is no number")
        return value


class Resources(Header):
    """The ids and texts of one resource script, with the defines of the headers it includes
    from its own folder (windows.h and the like are no contract)."""

    def __init__(self, script):
        super().__init__()
        self.where = script
        text = _uncomment(_read(script))
        for header in _INCLUDE.findall(text):
            header_path = os.path.join(os.path.dirname(script), header)
            if os.path.isfile(header_path):
                self._add(header_path)
        lines = [line for line in text.splitlines() if not line.lstrip().startswith("#")]
        self._strings = {}
        self._dialogs = {}
        self._parse(lines)

    def string(self, name):
        """The string table's text of `name` (IDS_...)."""
        return self._entry(self._strings, name, f"{name} is not in the string table")

    def caption(self, dialog):
        """The CAPTION of dialog template `dialog` (IDD_...)."""
        return self._dialog(dialog)["caption"]

    def window_class(self, dialog):
        """The CLASS of dialog template `dialog`, None when it names none."""
        return self._dialog(dialog)["class"]

    def control_text(self, dialog, control):
        """The text a control of dialog template `dialog` is created with."""
        return self._entry(
            self._dialog(dialog)["controls"], control, f"{dialog} has no control {control}"
        )

    def _dialog(self, name):
        return self._entry(self._dialogs, name, f"no dialog {name}")

    def _entry(self, table, name, missing):
        number = self.id(name)
        if number not in table:
            raise ContractError(f"{self.where}: {missing}")
        return table[number]

    def _parse(self, lines):
        block, depth, dialog = None, 0, None
        for line in lines:
            tokens = _TOKEN.findall(line)
            if not tokens:
                continue
            head = tokens[0]
            if head in ("BEGIN", "{"):
                depth += 1
                continue
            if head in ("END", "}"):
                depth -= 1
                if depth == 0:
                    block = None
                continue
            if depth == 0:
                if head == "STRINGTABLE":
                    block = "strings"
                elif len(tokens) > 1 and tokens[1] in ("DIALOG", "DIALOGEX"):
                    block = "dialog"
                    dialog = {"caption": None, "class": None, "controls": {}}
                    self._dialogs[self._number(head)] = dialog
                elif block == "dialog" and head == "CAPTION":
                    dialog["caption"] = self._value(tokens[1:], "CAPTION")
                elif block == "dialog" and head == "CLASS":
                    dialog["class"] = self._value(tokens[1:], "CLASS")
                elif block != "dialog":
                    block = None
            elif block == "strings":
                rest = tokens[2:] if len(tokens) > 1 and tokens[1] == "," else tokens[1:]
                self._strings[self._number(head)] = self._value(rest, head)
            elif block == "dialog" and depth == 1:
                self._control(dialog, tokens)

    def _control(self, dialog, tokens):
        """CONTROL text, id, ... and LTEXT/PUSHBUTTON/... text, id, ...; controls without a
        text (EDITTEXT id, ...) name no text here."""
        fields, current = [], []
        for token in tokens[1:]:
            if token == ",":
                fields.append(current)
                current = []
            else:
                current.append(token)
        fields.append(current)
        texts = fields[0] and all(t.startswith('"') or t in self.defines for t in fields[0])
        if len(fields) >= 2 and texts and len(fields[1]) == 1:
            text = self._value(fields[0], tokens[0])
            if isinstance(text, str):  # not a picture's id
                dialog["controls"][self._number(fields[1][0])] = text

    def _number(self, token):
        return int(token, 0) if token[0].isdigit() else self.id(token)


@functools.cache
def resources(program):
    """The cached Resources of "gondrel" or "settings": gondrel.rc with gondrel_ids.h, ..."""
    return Resources(path(program + ".rc", "resources"))


def _constants(header):
    """The `inline constexpr` texts and numbers of one of our headers: {"kName": value}."""
    found = re.findall(
        r"constexpr\s[^=;]*?\b(k\w+)(?:\[\])?\s*=\s*" r'(L?"(?:[^"\\\n]|\\.)*"|\d+)\s*;',
        _uncomment(_read(header)),
    )
    return {
        name: _literal(value.lstrip("L")) if value.endswith('"') else int(value)
        for name, value in found
    }


def tray_names():
    """The tray window's class and registered message names, and its answers, as written in
    the header both the tray stand-in and Gondrel include: {"kTrayWindowClass": its class,
    "kTrayRadioOff": its number, ...}."""
    return _constants(path("tray_names.h", os.path.join("platform", "bttray")))


def radio_store():
    """Where the Bluetooth library stand-in keeps the radio mode: {"kRadioModeKey": the key
    under HKEY_CURRENT_USER, "kRadioModeValue": the value's name}."""
    return _constants(path("radio_store.h", os.path.join("platform", "bthutil")))


@functools.cache
def sharing_retry():
    """How long an open of a file that another program holds is tried again, and the pause
    between two tries, in milliseconds: {"kSharingRetryMs": ..., "kSharingRetryPauseMs": ...},
    as both programs use them."""
    return _constants(path("sharing_retry.h", "common"))


@functools.cache
def wine_environment():
    """The settings of tools/wine.env: {"wine_dll_overrides": ..., "wine_loader": ...}."""
    env_path = path("wine.env", "tools")
    settings = {}
    for number, line in enumerate(_read(env_path).splitlines(), 1):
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
