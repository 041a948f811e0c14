"""nginx and php-fpm serving the map page on this machine, unprivileged, with every file
they write in one state folder: for `make map`, the tests and the benchmark.

    with MapServer(state_dir, port=0) as server:     # 0: a free loopback port
        server.url("/soft/gondrel/map.php?lat=1&lon=2")

As root (CI), php-fpm is started with -R and nginx keeps its workers as root, so they can
read a source tree under /root; no system service, port below 1024 or system file is used.
"""
import grp
import os
import pwd
import shutil
import signal
import socket
import subprocess
import tempfile
import time

WEB = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONF = os.path.join(WEB, "conf")
NGINX = shutil.which("nginx") or "/usr/sbin/nginx"
PHP_FPM = shutil.which("php-fpm8.2") or "/usr/sbin/php-fpm8.2"
START_SECONDS = 20
LONGEST_SOCKET_PATH = 100  # sun_path holds 108 bytes


class ServerError(RuntimeError):
    pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def port_is_free(port):
    with socket.socket() as probe:
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
        return True


def _fill(template, values):
    with open(os.path.join(CONF, template), encoding="utf-8") as source:
        text = source.read()
    for key, value in values.items():
        text = text.replace("@%s@" % key, str(value))
    return text


def _wait_until(ready, process, what, log):
    """Polls ready() until it holds; fails at once when the process has ended."""
    deadline = time.monotonic() + START_SECONDS
    while not ready():
        if process.poll() is not None:
            raise ServerError("%s ended at start (exit %s): %s" % (what, process.returncode,
                                                                  _tail(log)))
        if time.monotonic() > deadline:
            raise ServerError("%s did not get ready in %d s: %s" % (what, START_SECONDS,
                                                                   _tail(log)))
        time.sleep(0.02)


def _tail(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            return log.read()[-1500:]
    except OSError:
        return "(no log)"


def _accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


class MapServer:
    def __init__(self, state_dir, port=0, tiles=None, children=4, workers=1, cache=True):
        """port 0 picks a free one; tiles names a tile configuration override (INI); without
        cache, nginx hands every request of the page to PHP."""
        self.state = os.path.abspath(state_dir)
        self.requested_port = port
        self.port = None
        self.tiles = os.path.abspath(tiles) if tiles else ""
        self.children = children
        self.workers = workers
        self.cache = cache
        self.fpm = None
        self.nginx = None
        self._socket_dir = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def url(self, path=""):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    @property
    def host(self):
        return "127.0.0.1:%d" % self.port

    def _socket_path(self):
        path = os.path.join(self.state, "php-fpm.sock")
        if len(path) <= LONGEST_SOCKET_PATH:
            return path
        # A deep build tree: the socket alone goes where a short path is to be had.
        self._socket_dir = tempfile.mkdtemp(prefix="gondrel-map-")
        return os.path.join(self._socket_dir, "php-fpm.sock")

    def start(self):
        for folder in ("tmp", "www"):
            os.makedirs(os.path.join(self.state, folder), exist_ok=True)
        self.socket = self._socket_path()
        if os.path.exists(self.socket):
            os.unlink(self.socket)
        root = os.geteuid() == 0
        values = {"STATE": self.state, "WEB": WEB, "SOCKET": self.socket,
                  "CHILDREN": self.children, "WORKERS": self.workers, "TILES": self.tiles,
                  "NOCACHE": "" if self.cache else "1"}
        fpm_conf = os.path.join(self.state, "php-fpm.conf")
        with open(fpm_conf, "w", encoding="utf-8") as out:
            out.write(_fill("php-fpm-local.conf.in", values))
        command = [PHP_FPM, "--nodaemonize", "--fpm-config", fpm_conf]
        if root:
            command.append("--allow-to-run-as-root")
        fpm_log = os.path.join(self.state, "php-fpm.log")
        with open(fpm_log + ".stderr", "w") as stderr:
            self.fpm = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=stderr,
                                        start_new_session=True)
        try:
            _wait_until(lambda: os.path.exists(self.socket), self.fpm, "php-fpm", fpm_log)
            self._start_nginx(values, root)
        except BaseException:
            self.stop()
            raise
        return self

    def _start_nginx(self, values, root):
        user_line = ""
        if root:
            # Workers stay root: a non-root worker could not read a tree under /root.
            user_line = "user %s %s;" % (pwd.getpwuid(os.geteuid()).pw_name,
                                         grp.getgrgid(os.getegid()).gr_name)
        error_log = os.path.join(self.state, "nginx-error.log")
        for attempt in range(5):
            port = self.requested_port or free_port()
            values = dict(values, PORT=port, USER_LINE=user_line)
            conf = os.path.join(self.state, "nginx.conf")
            with open(conf, "w", encoding="utf-8") as out:
                out.write(_fill("nginx-local.conf.in", values))
            if os.path.exists(error_log):
                os.unlink(error_log)
            self.nginx = subprocess.Popen([NGINX, "-p", self.state, "-c", conf, "-e", error_log],
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.STDOUT, start_new_session=True)
            try:
                _wait_until(lambda: _accepts(port), self.nginx, "nginx", error_log)
                self.port = port
                return
            except ServerError:
                taken = "Address already in use" in _tail(error_log)
                self.nginx = None
                if self.requested_port or not taken:
                    raise
        raise ServerError("nginx found no free port")

    def stop(self):
        """Ends both servers (graceful stop, then kill), each by its own process."""
        for process, signum in ((self.nginx, signal.SIGQUIT), (self.fpm, signal.SIGQUIT)):
            if process is None or process.poll() is not None:
                continue
            process.send_signal(signum)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        self.nginx = self.fpm = None
        if self._socket_dir:
            shutil.rmtree(self._socket_dir, ignore_errors=True)
