"""The map page under a flood of distinct links, as a shared-link site gets it: every answer
counted (all 200), none hanging, the state's disk bounded, and several php-fpm hosts of
which one goes down mid-flood. Loopback only; each flood ends by itself within its time."""
import os
import shutil
import signal
import sys
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from flood import Flood, access_lines, children_of, state_bytes, wait_until  # noqa: E402
from page_fixture import fetch, scratch_dir  # noqa: E402  (puts web/server on the path)
from map_server import MapServer  # noqa: E402

PROBES = 12
# Far past "about a second" on a busy machine, far short of nginx's 60 s read time-out that a
# request waiting behind a pinned php-fpm child runs into.
HANG_SECONDS = 10
KILLED_CHILDREN = 20
STATE_BOUND = 2 * 1024 * 1024  # the state besides its logs: configuration, no pages


def server_messages(server):
    """The last lines of what nginx and php-fpm logged, beside the access log: why an answer
    was not 200."""
    said = []
    for name in sorted(os.listdir(server.state)):
        if name.endswith(".log") and name != "nginx-access.log":
            with open(os.path.join(server.state, name), encoding="utf-8", errors="replace") as log:
                said.append(f"{name}: " + "".join(log.readlines()[-5:]))
    return "\n".join(said)


class MapLoadTests(unittest.TestCase):
    def setUp(self):
        self.folder = scratch_dir("load")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def assertAllAnswered200(self, counts, least, server):
        self.assertEqual({200}, set(counts["answers"]), f"{counts}\n{server_messages(server)}")
        self.assertGreaterEqual(counts["answers"][200], least, counts)
        self.assertEqual({"connect": 0, "read": 0, "write": 0, "timeout": 0}, counts["errors"])

    def test_new_links_are_answered_beside_four_times_as_many_connections_as_children(self):
        # The real host's pool: 16 php-fpm children, 4 nginx workers, 64 connections.
        with MapServer(
            os.path.join(self.folder, "server"), children=16, workers=4
        ) as server, Flood(
            server.url(), connections=64, seconds=120, hang_seconds=HANG_SECONDS
        ) as flood:
            wait_until(lambda: access_lines(server) >= 20000, "the flood reaching the page")
            probes = []
            for n in range(PROBES):
                # Each probe is a link never asked for before; a pinned php-fpm child would
                # leave it waiting for nginx's read time-out, far past this one.
                link = server.url("/soft/gondrel/map.php?lat=%d.25&lon=%d.5&t=p" % (n, n))
                try:
                    with urllib.request.urlopen(link, timeout=HANG_SECONDS) as answer:
                        probes.append(answer.status)
                except OSError as fault:  # an error answer, or no answer in time
                    probes.append(str(fault))
            self.assertTrue(flood.running(), "the flood ended before the probes")
            counts = flood.result()
        self.assertEqual([200] * PROBES, probes)
        self.assertAllAnswered200(counts, 20000, server)

    def test_a_flood_of_distinct_links_gets_only_200_and_leaves_no_pages_on_disk(self):
        with MapServer(os.path.join(self.folder, "server"), children=4, workers=2) as server:
            before = state_bytes(server.state)
            with Flood(server.url(), connections=16, seconds=120) as flood:
                wait_until(lambda: access_lines(server) >= 20000, "20,000 distinct links")
                counts = flood.result()
            grown = state_bytes(server.state) - before
            with open(os.path.join(server.state, "nginx-error.log"), encoding="utf-8") as log:
                errors = log.read()
        self.assertAllAnswered200(counts, 20000, server)
        self.assertLess(grown, STATE_BOUND, "the state grew by %d bytes" % grown)
        self.assertNotIn("could not allocate", errors)
        self.assertNotIn("[alert]", errors)

    def test_php_children_that_die_mid_flood_cost_no_answer(self):
        # A child that dies in the middle of a request (one crashed so under a flood) resets
        # its connection; nginx passes the request to another child of the one pool.
        with MapServer(os.path.join(self.folder, "server"), children=4, workers=2) as server:
            with open(os.path.join(server.state, "php-fpm.pid"), encoding="utf-8") as pid:
                master = int(pid.read())
            with Flood(server.url(), connections=16, seconds=120) as flood:
                wait_until(lambda: access_lines(server) >= 2000, "2,000 answers")
                for _ in range(KILLED_CHILDREN):
                    children = children_of(master)
                    if children:
                        os.kill(children[0], signal.SIGKILL)
                    killed_at = access_lines(server)
                    wait_until(lambda: access_lines(server) > killed_at + 50, "answers after it")
                counts = flood.result()
        self.assertAllAnswered200(counts, 2000 + 50 * KILLED_CHILDREN, server)

    def test_three_php_hosts_one_killed_mid_flood_every_answer_200(self):
        with MapServer(
            os.path.join(self.folder, "server"), children=2, workers=2, php_hosts=3
        ) as server, Flood(server.url(), connections=16, seconds=120) as flood:
            wait_until(lambda: access_lines(server) >= 3000, "3,000 answers from three hosts")
            server.kill_php_host(1)
            killed_at = access_lines(server)
            wait_until(
                lambda: access_lines(server) >= killed_at + 3000,
                "3,000 answers after a host went down",
            )
            self.assertTrue(flood.running())
            counts = flood.result()
            code, _, _ = fetch(server.url("/soft/gondrel/map.php?lat=1.5&lon=2.5"))
        self.assertAllAnswered200(counts, 6000, server)
        self.assertEqual(200, code)


if __name__ == "__main__":
    unittest.main()
