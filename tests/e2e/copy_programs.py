"""copy_programs.py copy|check TREE COPY: the programs the end-to-end tests run.

The tests write and delete "settings.ini" beside the programs they start, so they run a copy
of the win tree's programs in COPY/bin (made afresh), with COPY/tools, COPY/testing and
COPY/contract.json leading to the tree's own; the "settings.ini" a user made in TREE/bin
(make settings) stays out of their way. copy also notes that file's state; check, after the
tests, fails when it changed.
"""

import hashlib
import os
import shutil
import sys

from install_files import copy_programs

STATE = "user-settings.state"


def settings_state(tree):
    path = os.path.join(tree, "bin", "settings.ini")
    if not os.path.exists(path):
        return "absent"
    with open(path, "rb") as f:
        return "sha256 " + hashlib.sha256(f.read()).hexdigest()


def copy(tree, target):
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(os.path.join(target, "bin"))
    copy_programs(os.path.join(tree, "bin"), os.path.join(target, "bin"))
    for name in ("tools", "testing", "contract.json"):
        os.symlink(os.path.join(tree, name), os.path.join(target, name))
    with open(os.path.join(target, STATE), "w") as f:
        f.write(settings_state(tree))
    print(
        "programs of %s/bin copied to %s/bin; its settings.ini is %s"
        % (tree, target, settings_state(tree))
    )
    return 0


def check(tree, target):
    with open(os.path.join(target, STATE)) as f:
        before = f.read()
    after = settings_state(tree)
    if before != after:
        print(
            "%s/bin/settings.ini changed during the tests: %s before, %s now"
            % (tree, before, after),
            file=sys.stderr,
        )
        return 1
    print("%s/bin/settings.ini is as before the tests (%s)" % (tree, after))
    return 0


def main(argv):
    if len(argv) != 3 or argv[0] not in ("copy", "check"):
        print("usage: copy_programs.py copy|check TREE COPY", file=sys.stderr)
        return 2
    action, tree, target = argv
    return (copy if action == "copy" else check)(os.path.abspath(tree), os.path.abspath(target))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
