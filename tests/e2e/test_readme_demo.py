"""The README says what each `make demo` copies: both demos run (tools/demo.sh, as make demo
runs it, headless: the launcher on a replayed recording), and each copies the text that the
README shows for it, which the launcher prints as its only output."""
import os
import subprocess
import unittest

import prefix_reset
from wine_env import REPO

DEMO_TOOL = os.path.join(REPO, "tools", "demo.sh")
DEMO_SECONDS = 300
with open(os.path.join(REPO, "README.md"), encoding="utf-8") as _readme:
    README = " ".join(_readme.read().split())  # line ends as spaces


class ReadmeDemoTests(unittest.TestCase):
    @classmethod
    def tearDownClass(cls):
        prefix_reset.after_launcher()  # the demo leaves the prefix's server down

    def copied(self, source):
        tree = os.path.dirname(os.environ["GONDREL_TOOLS"])  # the win tree, as make demo
        env = {
            name: value
            for name, value in os.environ.items()
            if not name.startswith(("GONDREL_", "WINE")) and name != "DISPLAY"
        }
        result = subprocess.run(
            [DEMO_TOOL, tree, source],
            env=env,
            capture_output=True,
            stdin=subprocess.DEVNULL,
            timeout=DEMO_SECONDS,
        )
        out = result.stdout.decode("utf-8", "replace")
        said = result.stderr.decode("utf-8", "replace")[-1500:]
        self.assertEqual(0, result.returncode, out + said)
        found = out.splitlines()
        self.assertEqual(1, len(found), out + said)
        return found[0], said

    def test_each_demo_copies_what_the_readme_shows_for_it(self):
        (serial, _), (api, api_said) = self.copied("serial"), self.copied("api")
        self.assertIn(f"(`{serial}`, what `make demo` copies from a recording)", README)
        self.assertNotEqual(serial, api, api_said)
        self.assertIn(
            f"`make demo SOURCE=api` does the same through the GPS driver path, "
            f"with a private gpsd fed from the recording. It copies `{api}`, not "
            f"`...{serial[-6:]}`",
            README,
        )


if __name__ == "__main__":
    unittest.main()
