"""The launcher's handling of a copied map link, without Wine: the note for links of the
placeholder host (read from the build's map-host.txt) and --open through xdg-open."""
import os
import stat
import tempfile
import unittest
from unittest import mock


from gondrel_launcher import map_link, options

LINK = "http://map.gondrel.example/soft/gondrel/map.php?lat=55.755800&lon=37.617600&t=n"
COORDINATES = "N55°45'20.88\" E37°37'3.36\""


def programs_with(host_file_text):
    folder = tempfile.mkdtemp()
    if host_file_text is not None:
        with open(os.path.join(folder, map_link.HOST_FILE), "w", encoding="utf-8") as out:
            out.write(host_file_text)
    return folder


def fake_xdg_open(folder, exit_code=0, stderr=""):
    """An xdg-open that writes its argument to FOLDER/opened and ends with exit_code."""
    path = os.path.join(folder, "xdg-open")
    with open(path, "w", encoding="utf-8") as script:
        script.write(
            '#!/bin/sh\nprintf %%s "$1" > "%s/opened"\necho "%s" >&2\nexit %d\n'
            % (folder, stderr, exit_code)
        )
    os.chmod(path, stat.S_IRWXU)
    return os.path.join(folder, "opened")


class PlaceholderNote(unittest.TestCase):
    def test_note_only_for_a_link_of_the_build_placeholder_host(self):
        cases = [
            ("placeholder build, its link", "map.gondrel.example\nplaceholder\n", LINK, True),
            (
                "real host build",
                "maps.example.org:8080\n",
                LINK.replace("map.gondrel.example", "maps.example.org:8080"),
                False,
            ),
            (
                "link of another host than the build's",
                "map.gondrel.example\nplaceholder\n",
                LINK.replace("map.gondrel.example", "other.example"),
                False,
            ),
            ("coordinates, no link", "map.gondrel.example\nplaceholder\n", COORDINATES, False),
            ("nothing copied", "map.gondrel.example\nplaceholder\n", None, False),
            ("no map-host.txt (an older build)", None, LINK, False),
        ]
        for name, host_file, copied, noted in cases:
            with self.subTest(name):
                note = map_link.placeholder_note(copied, programs_with(host_file))
                self.assertEqual(noted, note is not None, note)
                if noted:
                    self.assertIn("map.gondrel.example", note)
                    self.assertIn("make map", note)
                    self.assertIn("GONDREL_MAP_HOST", note)

    def test_after_run_says_the_note_once(self):
        said = []
        map_link.after_run(
            LINK,
            programs_with("map.gondrel.example\nplaceholder\n"),
            False,
            said.append,
            desktop=True,
        )
        self.assertEqual(1, len(said), said)


class OpenLink(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def path_with_fake(self, **fake):
        opened = fake_xdg_open(self.folder, **fake)
        return opened, mock.patch.dict(os.environ, {"PATH": self.folder + ":/usr/bin:/bin"})

    def test_open_hands_the_link_to_xdg_open(self):
        opened, path = self.path_with_fake()
        with path:
            self.assertIsNone(map_link.open_link(LINK))
        with open(opened, encoding="utf-8") as given:
            self.assertEqual(LINK, given.read())

    def test_reasons_when_nothing_is_opened(self):
        _, failing = self.path_with_fake(exit_code=3, stderr="no browser found")
        with failing:
            self.assertIn("no browser found", map_link.open_link(LINK))
            self.assertIn("no map link", map_link.open_link(COORDINATES))
        with mock.patch.dict(os.environ, {"PATH": tempfile.mkdtemp()}):
            self.assertIn("xdg-utils", map_link.open_link(LINK))

    def test_without_a_desktop_no_browser_is_started_and_it_says_why(self):
        # xdg-open would hand the link to a text browser, with no terminal to show it in.
        opened, path = self.path_with_fake()
        said = []
        with path:
            map_link.after_run(LINK, programs_with(None), True, said.append, desktop=False)
        self.assertFalse(os.path.exists(opened), "xdg-open was started")
        self.assertEqual(
            [
                "There is no desktop to open the link on (neither DISPLAY nor "
                "WAYLAND_DISPLAY is set), so it was not opened."
            ],
            said,
        )
        with path:
            map_link.after_run(LINK, programs_with(None), True, said.append, desktop=True)
        self.assertTrue(os.path.exists(opened))

    def test_open_option(self):
        self.assertTrue(options.parse(["--replay", "a.nmea", "--open"]).open)
        self.assertFalse(options.parse(["--replay", "a.nmea"]).open)


if __name__ == "__main__":
    unittest.main()
