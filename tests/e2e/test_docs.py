"""Every shell example of README.md and docs/*.md runs as written, from the top of the
repository, in document order, as a user on this machine would run it: a home folder of its
own (so `make install` installs there), a desktop (Xvfb with openbox), a pseudo-terminal fed
with a real recording where an example names /dev/ttyUSB0, and gpsfake where it names gpsd
on this machine (127.0.0.1:2947, or `gondrel --gpsd`). Whatever Gondrel shows in a window is
answered OK, as the user would. An example fails the test when it ends with a status other
than 0, or when a `$ ` example prints other lines than the document shows (digits may differ:
a replay may hand Gondrel a later fix of the same recording).

Examples that cannot run here carry `<!-- doc-test: skip REASON -->` on the line before their
fence; the test lists them as skipped."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import gondrel_e2e as e2e
import prefix_reset
from desktop_session import Desktop
from gondrel_e2e import wd
from private_gpsd import start_gpsfake, stop_process_group
from receiver_pty import Receiver
from wine_env import REPO

SHELL_FENCE = re.compile(r"^```(?:sh|bash|shell|console)\s*$")
SKIP_MARK = re.compile(r"^<!--\s*doc-test:\s*skip\s+(.*?)\s*-->\s*$")
EXAMPLE_SECONDS = 600
DEVICE = "/dev/ttyUSB0"
LOCAL_GPSD = "127.0.0.1:2947"
READING_SECONDS = 1.5  # how long the user looks at Gondrel's message before pressing OK


def documents():
    return [os.path.join(REPO, "README.md")] + sorted(glob.glob(os.path.join(REPO, "docs", "*.md")))


def examples(path):
    """(line number, text, skip reason or None) of each shell fence in the file."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    found, index = [], 0
    while index < len(lines):
        if not SHELL_FENCE.match(lines[index]):
            index += 1
            continue
        mark = SKIP_MARK.match(lines[index - 1]) if index > 0 else None
        end = index + 1
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        found.append(
            (index + 1, "\n".join(lines[index + 1 : end]), mark.group(1) if mark else None)
        )
        index = end + 1
    return found


def commands_and_output(text):
    """A `$ ` example as [(command, [the output lines shown])]; a plain one as one script
    with no output to compare (None)."""
    if not any(line.startswith("$ ") for line in text.split("\n")):
        return [(text, None)]
    steps = []
    for line in text.split("\n"):
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps and steps[-1][0].endswith("\\"):
            steps[-1] = (steps[-1][0] + "\n" + line, steps[-1][1])
        elif steps:
            steps[-1][1].append(line)
    return steps


def masked(lines):
    return [re.sub(r"[0-9]+", "#", line) for line in lines if line.strip()]


class Answerer:
    """Presses OK in every message box of Gondrel in the tree's prefix while it runs, as the
    user would, once it has been up a moment (the demo reads it meanwhile). The window
    driver runs only while a gondrel.exe of this prefix does, so it never starts a Wine
    server of its own while a launcher restarts the prefix's."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def gondrel_runs(self):
        wanted = f"WINEPREFIX={self.prefix}".encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as command:
                    if b"gondrel.exe" not in command.read().lower():
                        continue
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if wanted in environ.read().split(b"\0"):
                        return True
            except OSError:
                pass
        return False

    def run(self):
        while not self.stopping.wait(0.1):
            if not self.gondrel_runs():
                continue
            try:
                code, out = wd.drive(
                    "msgbox", "--title", e2e.SUCCESS_CAPTION, "--timeout", 1000, check=False
                )
                if code == wd.OK and not self.stopping.wait(READING_SECONDS):
                    wd.drive("answer", out.split("\t")[0], "OK", check=False)
            except wd.DriverError:
                pass  # Gondrel and its prefix ended meanwhile

    def stop(self):
        self.stopping.set()
        self.thread.join()


class DocsTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(dir=e2e.env().scratch)
        cls.home = os.path.join(cls.folder, "home")
        os.makedirs(cls.home)
        cls.desktop = Desktop()
        cls.display = cls.desktop.display
        cls.receiver = Receiver(os.path.join(cls.folder))
        cls.receiver.replay(recording="bu353s4.log")
        cls.gpsfake, cls.gpsd_port = start_gpsfake(e2e.sample("bu353s4.log"))
        cls.answerer = Answerer(e2e.env().prefix)

    @classmethod
    def tearDownClass(cls):
        cls.answerer.stop()
        prefix_reset.after_launcher()
        stop_process_group(cls.gpsfake)
        cls.receiver.close()
        cls.desktop.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def environment(self):
        env = {
            name: value
            for name, value in os.environ.items()
            if not name.startswith(("GONDREL_", "WINE"))
        }
        env.update(
            HOME=self.home,
            PATH=os.path.join(self.home, ".local", "bin") + ":" + os.environ["PATH"],
            DISPLAY=self.display,
            GONDREL_PREFIX=e2e.env().prefix,  # the tree's: no second 700 MB prefix
            GONDREL_GPSD=f"127.0.0.1:{self.gpsd_port}",
        )
        env.pop("XDG_DATA_HOME", None)
        return env

    def stand_ins(self, text):
        return text.replace(DEVICE, self.receiver.port).replace(
            LOCAL_GPSD, f"127.0.0.1:{self.gpsd_port}"
        )

    def run_example(self, where, text):
        for command, shown in commands_and_output(text):
            result = subprocess.run(
                ["bash", "-e", "-c", self.stand_ins(command)],
                cwd=REPO,
                env=self.environment(),
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=EXAMPLE_SECONDS,
            )
            out = result.stdout.decode("utf-8", "replace")
            err = result.stderr.decode("utf-8", "replace")
            self.assertEqual(
                0,
                result.returncode,
                f"{where}: `{command}` ended with {result.returncode}:\n"
                f"{out[-1500:]}\n{err[-1500:]}",
            )
            if shown is not None:
                printed = (out + err).replace(self.receiver.port, DEVICE).split("\n")
                self.assertEqual(
                    masked(shown),
                    masked(printed),
                    f"{where}: `{command}` printed other lines than shown",
                )

    def test_every_shell_example_of_the_docs_runs_as_written(self):
        skipped, ran = [], []
        for path in documents():
            name = os.path.relpath(path, REPO)
            for line, text, reason in examples(path):
                where = f"{name}:{line}"
                with self.subTest(where):
                    if reason is not None:
                        skipped.append(f"{where} ({reason})")
                        self.skipTest(reason)
                    started = time.monotonic()
                    self.run_example(where, text)
                    ran.append(f"{where} ({time.monotonic() - started:.1f} s)")
        print("doc examples run:\n  " + "\n  ".join(ran), flush=True)
        print("doc examples skipped:\n  " + "\n  ".join(skipped), flush=True)


class ExampleParsingTests(unittest.TestCase):
    def test_fences_marks_and_prompts(self):
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as doc:
            doc.write(
                "text\n```sh\nmake a\nmake b\n```\n<!-- doc-test: skip needs a "
                "receiver -->\n```sh\nsleep 9\n```\n```python\nx\n```\n"
                "```console\n$ echo 1 \\\n  2\n1 2\n$ true\n```\n"
            )
        self.addCleanup(os.remove, doc.name)
        found = examples(doc.name)
        self.assertEqual(
            [
                (2, "make a\nmake b", None),
                (7, "sleep 9", "needs a receiver"),
                (13, "$ echo 1 \\\n  2\n1 2\n$ true", None),
            ],
            found,
        )
        self.assertEqual(
            [("echo 1 \\\n  2", ["1 2"]), ("true", [])], commands_and_output(found[2][1])
        )


if __name__ == "__main__":
    unittest.main()
