#!/usr/bin/env python3
"""launcher_first_run.py WIN_TREE: how long the first `gondrel` after `make install` takes,
beside a warm run. Installs into a scratch folder with a Wine prefix of its own (created by
the install: about 700 MB, removed at the end), then times, headless on a replayed
recording: the first run once Wine's server is gone (as after a log-in), and warm runs
right after it. Goal: the first run within twice a warm one. Takes about a minute."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RECORDING = os.path.join(REPO, "samples", "nmea", "bu353s4.log")


def timed(command, env):
    started = time.monotonic()
    result = subprocess.run(
        command, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True
    )
    took = time.monotonic() - started
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed ({result.returncode}): {result.stderr[-800:]}")
    return took, result.stdout + result.stderr


def main(argv):
    if len(argv) != 1:
        sys.exit(__doc__.split("\n\n")[0])
    tree = os.path.abspath(argv[0])
    folder = tempfile.mkdtemp(prefix="gondrel-first-run-")
    prefix = os.path.join(folder, "prefix")
    env = {
        name: value
        for name, value in os.environ.items()
        if not name.startswith(("GONDREL_", "WINE")) and name != "DISPLAY"
    }
    env["GONDREL_PREFIX"] = prefix
    server = [os.path.join(REPO, "tools", "wine-prefix.sh"), "down", prefix]
    try:
        took, said = timed(
            [os.path.join(REPO, "tools", "install.sh"), tree, os.path.join(folder, "installed")],
            env,
        )
        print(f"make install, with the prefix made: {took:.1f} s")
        print("  " + "\n  ".join(line for line in said.splitlines() if "gondrel:" in line))
        gondrel = [
            sys.executable,
            os.path.join(folder, "installed", "bin", "gondrel"),
            "--replay",
            RECORDING,
            "--coordinates",
            "--timeout",
            "120",
        ]
        subprocess.run(server, env=env, stdout=subprocess.DEVNULL, check=False)
        first, said = timed(gondrel, env)
        warm = [timed(gondrel, env)[0] for _ in range(3)]
        best = min(warm)
        print(f"first run after the install (no Wine server running): {first:.2f} s")
        print(f"warm runs: {', '.join(f'{t:.2f}' for t in warm)} s")
        print(f"first / best warm: {first / best:.2f} (goal: at most 2)")
        if "Setting up" in said or "Restarting" in said:
            print("the first run still set the prefix up:\n" + said)
            return 1
        return 0 if first <= 2 * best else 1
    finally:
        subprocess.run(server, env=env, stdout=subprocess.DEVNULL, check=False)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
