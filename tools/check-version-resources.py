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

# The about texts, as the dialog templates of the two programs hold them.
ABOUT_TEXTS = {
    "gondrel.exe": ['LTEXT "Gondrel {v}",'],
    "settings.exe": ['CONTROL "Gondrel {v} settings",'] * 2,  # both layouts
}


def problems(windres, version, path):
    decoded = subprocess.run([windres, "-J", "coff", "-i", path, "-O", "rc"],
                             capture_output=True, text=True)
    if decoded.returncode != 0:
        return [f"windres cannot read it: {decoded.stderr.strip()}"]
    rc = decoded.stdout
    found = []
    major, minor = version.split(".")
    numbers = f"{major}, {minor}, 0, 0"
    for field in ("FILEVERSION", "PRODUCTVERSION"):
        match = re.search(rf"^\s*{field} (.*)$", rc, re.M)
        if not match or match.group(1).strip() != numbers:
            found.append(f"{field} is {match.group(1).strip() if match else 'missing'}, "
                         f"not {numbers}")
    values = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', rc))
    expected = {"ProductName": "Gondrel", "ProductVersion": version, "FileVersion": version,
                "OriginalFilename": os.path.basename(path)}
    for name, value in expected.items():
        if values.get(name) != value:
            found.append(f'{name} is "{values.get(name, "missing")}", not "{value}"')
    if not values.get("FileDescription"):
        found.append("no FileDescription")
    for text in ABOUT_TEXTS.get(os.path.basename(path), []):
        wanted = text.format(v=version)
        if rc.count(wanted) < ABOUT_TEXTS[os.path.basename(path)].count(text):
            found.append(f"no {wanted} in its dialogs")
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
