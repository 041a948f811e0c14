"""The map page's servers as a deployer and `make map` run them: nginx's own answers, two
runs in one tree, stopping on every signal and when one server dies, a changed tile
source, and the tile proxy in front of the local tile server. Loopback only."""
import fcntl
import os
import pty
import select
import shutil
import signal
import socket
import subprocess
import sys
import termios
import threading
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))

from flood import children_of, wait_until  # noqa: E402
from page_fixture import scratch_dir  # noqa: E402  (puts web/server on the path)
from map_server import MapServer, port_is_free  # noqa: E402
from tile_server import TileServer  # noqa: E402

WEB = os.path.normpath(os.path.join(HERE, "..", ".."))
SERVE = os.path.join(WEB, "server", "serve.py")
PAGE = "/soft/gondrel/map.php?lat=55.755800&lon=37.617600"
UNAVAILABLE = "The map page is not available right now."
BAD_LINK = "This link holds no valid position."


def request(url, method="GET", data=None):
    """(status, headers, body bytes), errors included."""
    try:
        with urllib.request.urlopen(
            urllib.request.Request(url, method=method, data=data), timeout=20
        ) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as answer:
        return answer.code, answer.headers, answer.read()


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


class Serve:
    """serve.py as `make map` runs it, on a pseudo-terminal of its own (its controlling
    terminal, so that closing it hangs it up)."""

    def __init__(self, test, state, ready):
        self.ready = ready
        self.master, slave = pty.openpty()

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [sys.executable, SERVE, state, "--port", "0", "--ready-file", ready],
            stdin=slave,
            stdout=slave,
            stderr=slave,
            start_new_session=True,
            preexec_fn=take_terminal,
        )
        os.close(slave)
        self.output = b""
        self._closing = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        test.addCleanup(self.end)
        wait_until(
            lambda: b"Ctrl-C stops" in self.output or self.process.poll() is not None,
            "serve.py ready",
        )
        if not os.path.exists(ready):
            raise AssertionError("serve.py ended: %r" % self.output)
        with open(ready, encoding="utf-8") as url:
            self.url = url.read().strip()
        self.state = self.output.decode().split("(state in ", 1)[1].split(")", 1)[0]

    def _read(self):
        # Waits in select, not in read: a read in progress would keep the terminal open
        # past hang_up's close.
        while not self._closing:
            if not select.select([self.master], [], [], 0.05)[0]:
                continue
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def server_pids(self):
        """Every nginx and php-fpm process of this run, masters and workers."""
        masters = []
        for name in ("nginx.pid", "php-fpm.pid"):
            with open(os.path.join(self.state, name)) as pid:
                masters.append(int(pid.read()))
        return masters, [p for m in masters for p in children_of(m)]

    def close_terminal(self):
        if not self._closing:
            self._closing = True
            self._reader.join()
            os.close(self.master)

    def end(self):
        """Whatever a test left running: serve.py stopped as make map's user would."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=60)
        self.close_terminal()

    def wait(self):
        return self.process.wait(timeout=60)


class MapServerTests(unittest.TestCase):
    def setUp(self):
        self.folder = scratch_dir("server")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def assertPageHeaders(self, headers, where):
        self.assertTrue(headers["Content-Security-Policy"].startswith("default-src 'none'"), where)
        self.assertEqual("nosniff", headers["X-Content-Type-Options"], where)
        self.assertEqual("no-referrer", headers["Referrer-Policy"], where)

    def test_nginx_answers_as_the_page_does(self):
        # Every source on a loopback port where nothing listens: a source that is down.
        override = os.path.join(self.folder, "tiles.ini")
        with open(override, "w", encoding="utf-8") as out:
            down = "http://127.0.0.1:9/{z}/{x}/{y}.png"
            out.write(
                '[page]\ntile_proxy = on\n[n]\nurl = "%s"\n[s]\nurl = "%s"\n[h]\nurl = "%s"\n'
                'overlay[] = "%s"\n[p]\nurl = "%s"\nsubdomains = ""\n' % ((down,) * 5)
            )
        with MapServer(os.path.join(self.folder, "server"), tiles=override) as server:
            cases = [
                ("POST", PAGE, b"x=1", 405, "Not allowed"),
                ("PUT", PAGE, b"x", 405, "Not allowed"),
                ("OPTIONS", PAGE, None, 405, "Not allowed"),
                ("DELETE", "/soft/gondrel/map.js", None, 405, "Not allowed"),
                ("GET", PAGE + "&x=" + "9" * 40000, None, 400, BAD_LINK),  # nginx's 414
                ("GET", PAGE + "&x=" + "9" * 10000, None, 400, BAD_LINK),  # the page's own
                ("GET", "/include/app.php", None, 404, "Not found"),
                ("GET", "/soft/gondrel/tiles/n/1/0/0", None, 200, None),
            ]
            for method, path, data, status, text in cases:
                with self.subTest(method=method, path=path[:60]):
                    code, headers, body = request(server.url(path), method, data)
                    if status == 200:  # a tile of a source that is down
                        self.assertIn(code, (502, 504))
                        self.assertIn(UNAVAILABLE, body.decode())
                    else:
                        self.assertEqual(status, code)
                        self.assertIn(text, body.decode())
                    self.assertPageHeaders(headers, path)
                    self.assertEqual("no-store", headers["Cache-Control"])
                    self.assertEqual("GET, HEAD" if status == 405 else None, headers["Allow"])
            server.kill_php_host(0)
            code, headers, body = request(server.url(PAGE))
            self.assertEqual(502, code)
            self.assertIn(UNAVAILABLE, body.decode())
            self.assertPageHeaders(headers, "php-fpm down")

    def test_the_real_hosts_site_file_is_valid(self):
        # As the guide installs it: web/ at /srv/gondrel/web, gondrel-map/ beside nginx.conf.
        conf = os.path.join(self.folder, "etc")
        os.makedirs(conf)
        with open(os.path.join(WEB, "conf", "nginx-site.conf"), encoding="utf-8") as site:
            text = (
                site.read()
                .replace("/srv/gondrel/web", WEB)
                .replace("/var/cache/nginx/gondrel-tiles", os.path.join(self.folder, "tiles"))
            )
        with open(os.path.join(conf, "site.conf"), "w", encoding="utf-8") as out:
            out.write(text)
        with open(os.path.join(conf, "nginx.conf"), "w", encoding="utf-8") as out:
            out.write('pid "%s/nginx.pid";\nevents {}\nhttp {\n    include site.conf;\n}\n' % conf)
        subprocess.run(
            [
                "php",
                os.path.join(WEB, "server", "nginx_conf.php"),
                os.path.join(conf, "gondrel-map"),
            ],
            check=True,
        )
        checked = subprocess.run(
            [
                "nginx",
                "-t",
                "-p",
                conf,
                "-c",
                os.path.join(conf, "nginx.conf"),
                "-e",
                os.path.join(conf, "error.log"),
            ],
            capture_output=True,
            text=True,
        )
        self.assertEqual(0, checked.returncode, checked.stderr)

    def test_a_second_run_in_the_same_tree_keeps_its_own_state(self):
        state = os.path.join(self.folder, "map")
        first = Serve(self, state, os.path.join(self.folder, "first.url"))
        second = Serve(self, state, os.path.join(self.folder, "second.url"))
        self.assertEqual((state, state + "-2"), (first.state, second.state))
        self.assertEqual(200, request(second.url + PAGE)[0])
        second.process.send_signal(signal.SIGINT)
        self.assertEqual(0, second.wait())
        second.close_terminal()
        self.assertEqual(200, request(first.url + PAGE)[0])
        self.assertTrue(os.path.exists(os.path.join(state, "nginx.conf")))
        first.process.send_signal(signal.SIGINT)
        self.assertEqual(0, first.wait())

    def test_every_stop_signal_ends_every_server(self):
        for how in ("terminal closed", signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(how=str(how)):
                run = Serve(
                    self, os.path.join(self.folder, "map"), os.path.join(self.folder, "r.url")
                )
                masters, workers = run.server_pids()
                self.assertTrue(workers)
                port = int(run.url.rsplit(":", 1)[1])
                if how == "terminal closed":
                    run.close_terminal()
                else:
                    run.process.send_signal(how)
                self.assertEqual(0, run.wait())
                wait_until(lambda: not any(alive(p) for p in masters + workers), "all ended")
                self.assertTrue(port_is_free(port))
                if how != "terminal closed":
                    run.close_terminal()
                os.unlink(run.ready)

    def test_a_port_is_taken_only_while_something_listens_on_it(self):
        # The server side closing first leaves its end of the connection in TIME_WAIT for a
        # minute, as nginx leaves each page's connection: the port is free again for nginx.
        with socket.socket() as listener:
            listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listener.bind(("127.0.0.1", 0))
            listener.listen()
            port = listener.getsockname()[1]
            with socket.create_connection(("127.0.0.1", port)) as client:
                served, _ = listener.accept()
                served.close()
                self.assertEqual(b"", client.recv(1))
            self.assertFalse(port_is_free(port))
        self.assertTrue(port_is_free(port))

    def test_a_server_that_dies_stops_the_other(self):
        run = Serve(self, os.path.join(self.folder, "map"), os.path.join(self.folder, "r.url"))
        masters, workers = run.server_pids()
        os.kill(masters[1], signal.SIGKILL)  # php-fpm's master; its workers stay for now
        self.assertEqual(1, run.wait())
        wait_until(lambda: not any(alive(p) for p in masters + workers), "all ended")
        run.close_terminal()
        self.assertIn(b"map: php-fpm ended (exit -9); stopping the other", run.output)

    def test_a_changed_tile_source_reaches_every_link_at_once(self):
        override = os.path.join(self.folder, "tiles.ini")

        def write_source(path, age):
            with open(override, "w", encoding="utf-8") as out:
                out.write(
                    '[page]\ntile_proxy = off\n[n]\nurl = "http://127.0.0.1:9/%s/{z}/{x}/{y}.png"\n'
                    % path
                )
            # Old enough to be kept parsed; two versions of one size, told apart by mtime.
            os.utime(override, (age, age))

        write_source("old", 1000000)
        with MapServer(os.path.join(self.folder, "server"), tiles=override) as server:
            lite = server.url(PAGE + "&s=1")
            for _ in range(3):
                self.assertIn(b"127.0.0.1:9/old/16/", request(lite)[2])
            write_source("new", 2000000)
            self.assertIn(b"127.0.0.1:9/new/16/", request(lite)[2])

    def test_tile_proxy(self):
        # Fresh for 10 s: long enough for the rounds below on a loaded machine (a request of a
        # round answered after its tile went stale starts a second fetch, in the background),
        # short enough to go stale soon.
        tiles = TileServer(cache_control="public, max-age=10").__enter__()
        self.addCleanup(tiles.__exit__)
        override = os.path.join(self.folder, "tiles.ini")
        with open(override, "w", encoding="utf-8") as out:
            out.write(tiles.override_ini(proxy=True))
        with MapServer(os.path.join(self.folder, "server"), tiles=override, workers=2) as server:
            lite = request(server.url(PAGE + "&s=1"))[2].decode()
            self.assertIn(' src="/soft/gondrel/tiles/n/16/39616/20486"', lite)
            # Many browsers at once on a tile that is new: it reaches the source once. Each
            # round a tile of its own, so that the race is run again.
            for x in range(39616, 39621):
                tile = server.url("/soft/gondrel/tiles/n/16/%d/20486" % x)
                answers = []
                start = threading.Barrier(16)

                def browser():
                    start.wait()
                    answers.append(request(tile))

                browsers = [threading.Thread(target=browser) for _ in range(16)]
                for b in browsers:
                    b.start()
                for b in browsers:
                    b.join()
                self.assertEqual([200] * 16, [code for code, _, _ in answers])
                png = answers[0][2]
                self.assertTrue(png.startswith(b"\x89PNG"))
                self.assertEqual({png}, {body for _, _, body in answers})
                self.assertEqual("image/png", answers[0][1]["Content-Type"])
                self.assertPageHeaders(answers[0][1], "a tile")
                self.assertEqual({"http://localhost/"}, tiles.take_referrers())
                self.assertEqual([("n", 16, x, 20486)], tiles.take_requests())
            self.assertEqual({"Gondrel map page of localhost"}, tiles.user_agents)
            # Tiles that do not exist, and layers that are not configured, never reach it.
            for path in (
                "n/20/0/0",
                "p/18/0/0",
                "n/3/8/0",
                "n/3/0/8",
                "n/03/0/0",
                "x/1/0/0",
                "h-3/1/0/0",
                "n/1/0/0.png",
                "n/1/0",
            ):
                with self.subTest(path=path):
                    code, headers, _ = request(server.url("/soft/gondrel/tiles/" + path))
                    self.assertEqual(404, code)
                    self.assertPageHeaders(headers, path)
            self.assertEqual(200, request(server.url("/soft/gondrel/tiles/h-2/1/1/1"))[0])
            self.assertEqual([("h-labels", 1, 1, 1)], tiles.take_requests())
            # The source goes down: the kept tile is answered, however stale it becomes.
            tiles.__exit__()
            log = os.path.join(server.state, "nginx-access.log")

            def stale_answer():
                code, _, body = request(tile)
                self.assertEqual((200, png), (code, body))
                with open(log, encoding="utf-8") as lines:
                    return lines.read().rstrip().rsplit("\n", 1)[-1].endswith(" STALE")

            wait_until(stale_answer, "the kept tile answered while its source is down", 30)


if __name__ == "__main__":
    unittest.main()
