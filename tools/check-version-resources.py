#!/usr/bin/env python3
"""check-version-resources.py WINDRES VERSION FILE...: fails, naming the file and what is
wrong, unless every built program and DLL carries a version resource with product name
"Gondrel", VERSION as its product and file version (text and numbers), a description and
its own file name, and the about texts of gondrel.exe and settings.exe show VERSION.
windres reads the resources back out of the built files."""
import os
import re
import subprocess
import sys

sys.path.insert(
    0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "launcher")
)
from gondrel_launcher import contract  # noqa: E402

# The about texts, read from the dialog templates of the two programs (both layouts of the
# editor).
ABOUT_CONTROLS = {
    "gondrel.exe": ("gondrel", [("IDD_STATUS", "IDC_VERSION")]),
    "settings.exe": (
        "settings",
        [("IDD_EDITOR_POCKETPC", "IDC_ABOUT"), ("IDD_EDITOR_SMARTPHONE", "IDC_ABOUT")],
    ),
}


def about_texts(name):
    program, controls = ABOUT_CONTROLS.get(name, (None, []))
    return [contract.resources(program).control_text(*control) for control in controls]


def problems(windres, version, path):
    decoded = subprocess.run(
        [windres, "-J", "coff", "-i", path, "-O", "rc"], capture_output=True, text=True
    )
    if decoded.returncode != 0:
        return [f"windres cannot read it: {decoded.stderr.strip()}"]
    rc = decoded.stdout
    found = []
    major, minor = version.split(".")
    numbers = f"{major}, {minor}, 0, 0"
    for field in ("FILEVERSION", "PRODUCTVERSION"):
        match = re.search(rf"^\s*{field} (.*)$", rc, re.M)
        if not match or match.group(1).strip() != numbers:
            found.append(
                f"{field} is {match.group(1).strip() if match else 'missing'}, " f"not {numbers}"
            )
    values = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', rc))
    expected = {
        "ProductName": "Gondrel",
        "ProductVersion": version,
        "FileVersion": version,
        "OriginalFilename": os.path.basename(path),
    }
    for name, value in expected.items():
        if values.get(name) != value:
            found.append(f'{name} is "{values.get(name, "missing")}", not "{value}"')
    if not values.get("FileDescription"):
        found.append("no FileDescription")
    texts = about_texts(os.path.basename(path))
    for text in texts:
        if version not in text.split():
            found.append(f'its about text "{text}" does not show {version}')
        if rc.count(f'"{text}"') < texts.count(text):
            found.append(f'no "{text}" in its dialogs')
    return found


def main():
    windres, version, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed = False
    for path in paths:
        for problem in problems(windres, version, path):
            print(f"{os.path.basename(path)}: {problem}")
            failed = True
    if not failed:
        print(f"{len(paths)} files carry version {version}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
