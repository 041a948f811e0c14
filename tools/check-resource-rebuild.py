#!/usr/bin/env python3
"""check-resource-rebuild.py SOURCE_DIR BUILD_DIR: fails, naming the file, when a resource
script's .res is not rebuilt after a header the script includes (however deep) or a file it
names (a bitmap) changes.

It works on a throwaway copy of the source tree configured like BUILD_DIR, so neither the
real sources nor a build running in BUILD_DIR see anything: every .res of the copy is built,
then each file it depends on is made newer in turn, and building that .res again must run
windres. (A dry run would not do: version.h and the scripts are also inputs of the
configure step, and Ninja's dry run stops at re-running CMake.)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# NAME TYPE "file"; a dialog's FONT 8, "face" line does not match.
NAMED_FILE = re.compile(
    r'^\s*\w+\s+(?:BITMAP|ICON|CURSOR|RCDATA|FONT|HTML|MANIFEST)\s+"([^"]+)"', re.MULTILINE
)


def ninja(build, *args):
    return subprocess.run(
        ["ninja", "-C", str(build), *args], check=True, capture_output=True, text=True
    ).stdout


def cache_value(build, name):
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        if line.startswith(name + ":"):
            return line.split("=", 1)[1]
    return ""


def resource_outputs(build):
    return [
        line.split(":")[0]
        for line in ninja(build, "-t", "targets", "all").splitlines()
        if line.split(":")[0].endswith(".rc.res")
    ]


def script_of(build, res):
    """The .rc a .res is made from, and the -I folders windres searches."""
    query = ninja(build, "-t", "query", res)
    script = Path(re.search(r"^\s+(\S+\.rc)$", query, re.MULTILINE).group(1))
    command = ninja(build, "-t", "commands", res).splitlines()[-1]
    folders = [Path(p) for p in re.findall(r"-I\s*(\S+)", command)]
    return script, folders


def dependencies(script, folders):
    """Headers the script includes in quotes, however deep, and the files it names."""
    found = [script.parent / name for name in NAMED_FILE.findall(script.read_text())]
    pending, seen = [script], set()
    while pending:
        current = pending.pop()
        for name in INCLUDE.findall(current.read_text(errors="replace")):
            for folder in [current.parent, *folders]:
                header = (folder / name).resolve()
                if header.is_file():
                    if header not in seen:
                        seen.add(header)
                        found.append(header)
                        pending.append(header)
                    break
    return found


def main():
    source, build = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    with tempfile.TemporaryDirectory(prefix="resource-rebuild-") as scratch:
        copy, copy_build = Path(scratch) / "src", Path(scratch) / "build"
        shutil.copytree(
            source,
            copy,
            ignore=lambda folder, names: (
                [n for n in names if n in ("build", ".git")] if Path(folder) == source else []
            ),
        )
        configure = [
            "cmake",
            "-S",
            str(copy),
            "-B",
            str(copy_build),
            "-G",
            "Ninja",
            "-DCMAKE_BUILD_TYPE=" + cache_value(build, "CMAKE_BUILD_TYPE"),
        ]
        toolchain = cache_value(build, "CMAKE_TOOLCHAIN_FILE")
        if toolchain:
            configure.append("-DCMAKE_TOOLCHAIN_FILE=" + toolchain)
        subprocess.run(configure, check=True, capture_output=True)

        outputs = resource_outputs(copy_build)
        if not outputs:
            print("no resource scripts in the build")
            return 1
        ninja(copy_build, *outputs)
        failures, checked = [], 0
        for res in outputs:
            script, folders = script_of(copy_build, res)
            for dependency in dependencies(script, folders):
                newer = (copy_build / res).stat().st_mtime + 2
                os.utime(dependency, (newer, newer))
                ran = ninja(copy_build, res)
                name = f"{script.name} after {dependency.relative_to(copy)} changes"
                if "Building RC object " + res not in ran:
                    failures.append(f"{res} is not rebuilt: {name}")
                else:
                    print(f"rebuilt: {name}")
                checked += 1
        for failure in failures:
            print(failure)
        if not failures:
            print(f"every .res is rebuilt after each of its {checked} inputs changes")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
