"""A folder on a file system of its own that is full: a small tmpfs mounted over it and
filled to the last byte once the test's files are in place.

    with FullDisk(folder) as disk:     # skips the test where mounting is not allowed
        ...copy files into folder...
        disk.fill()                     # from here on nothing more can be written there

Mounting needs root (the test suite runs as root on the build machines); elsewhere the
test is skipped with the reason printed.
"""

import errno
import os
import subprocess
import unittest


class FullDisk:
    FILLER = "filler.bin"

    def __init__(self, folder, size="4m"):
        self.folder = folder
        self.size = size
        self.mounted = False

    def __enter__(self):
        if os.geteuid() != 0:
            raise unittest.SkipTest("mounting a small tmpfs needs root")
        os.makedirs(self.folder, exist_ok=True)
        done = subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=%s,mode=0755" % self.size, "tmpfs", self.folder],
            capture_output=True,
            text=True,
        )
        if done.returncode != 0:
            raise unittest.SkipTest(
                "mounting a tmpfs is not allowed here: %s" % done.stderr.strip()
            )
        self.mounted = True
        return self

    def fill(self):
        """Writes a filler file until the file system refuses another byte."""
        descriptor = os.open(
            os.path.join(self.folder, self.FILLER), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644
        )
        chunk = b"\0" * 65536
        try:
            while True:
                try:
                    if os.write(descriptor, chunk) == 0:
                        break
                except OSError as error:
                    if error.errno != errno.ENOSPC:
                        raise
                    if len(chunk) == 1:
                        break
                    chunk = chunk[: len(chunk) // 2]
        finally:
            os.close(descriptor)

    def names(self):
        """The files in the folder other than the filler."""
        return sorted(name for name in os.listdir(self.folder) if name != self.FILLER)

    def __exit__(self, *exc):
        if self.mounted:
            # A process that has just ended may hold the folder for a moment: unmount
            # lazily then, the file system goes once the last user lets go.
            if subprocess.run(["umount", self.folder], capture_output=True).returncode != 0:
                subprocess.run(["umount", "-l", self.folder], check=True)
            self.mounted = False
