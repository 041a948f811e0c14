"""nginx and php-fpm serving the map page on this machine, unprivileged, with every file
they write in one state folder: for `make map`, the tests and the benchmark.

    with MapServer(state_dir, port=0) as server:     # 0: a free loopback port
        server.url("/soft/gondrel/map.php?lat=1&lon=2")

A state folder belongs to one server at a time (a lock in it): a second one on the same
folder fails at start instead of taking over the first's socket, configuration and logs.
With php_hosts=N, N php-fpm masters listen on loopback TCP ports behind nginx's upstream,
as several php-fpm hosts would. As root (CI), php-fpm is started with -R and nginx keeps
its workers as root, so they can read a source tree under /root; no system service, port
below 1024 or system file is used.
"""
import fcntl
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
PHP = shutil.which("php") or "/usr/bin/php"
NGINX_CONF_WRITER = os.path.join(WEB, "server", "nginx_conf.php")
START_SECONDS = 20
LONGEST_SOCKET_PATH = 100  # sun_path holds 108 bytes


class ServerError(RuntimeError):
    pass


class StateInUse(ServerError):
    pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def port_is_free(port):
    """Whether nginx could listen on `port`: nothing listens there. The probe binds as nginx
    does, with SO_REUSEADDR, so connections of an earlier run that linger in TIME_WAIT do
    not count."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
        return True


def _upstream_servers(listens):
    """nginx's servers of the PHP pool. A php-fpm child that dies in the middle of a request
    (one crashed now and then under a flood) resets the connection before any answer, and
    nginx passes such a request on to the next server: several hosts pass it to one another,
    and a single pool is listed a second time, as a backup, so that another of its children
    answers."""
    if len(listens) == 1:
        return "        server %s max_fails=0;\n        server %s max_fails=0 backup;" % (
            listens[0],
            listens[0],
        )
    return "\n".join(
        "        server %s max_fails=1 fail_timeout=10s;" % listen for listen in listens
    )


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
            raise ServerError(
                "%s ended at start (exit %s): %s" % (what, process.returncode, _tail(log))
            )
        if time.monotonic() > deadline:
            raise ServerError(
                "%s did not get ready in %d s: %s" % (what, START_SECONDS, _tail(log))
            )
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
    def __init__(
        self,
        state_dir,
        port=0,
        tiles=None,
        children=4,
        workers=1,
        php_hosts=0,
        tile_cache_size="64m",
    ):
        """port 0 picks a free one; tiles names a tile configuration override (INI);
        php_hosts 0 is one php-fpm on a Unix socket, N as many on loopback TCP ports."""
        self.state = os.path.abspath(state_dir)
        self.requested_port = port
        self.port = None
        self.tiles = os.path.abspath(tiles) if tiles else ""
        self.children = children
        self.workers = workers
        self.php_hosts = php_hosts
        self.tile_cache_size = tile_cache_size
        self.fpms = []  # (name, process) of each php-fpm master
        self.nginx = None
        self._lock = None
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

    def _take_state(self):
        os.makedirs(self.state, exist_ok=True)
        lock = open(os.path.join(self.state, "lock"), "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            lock.close()
            raise StateInUse("%s is the state of a map server that is running" % self.state)
        self._lock = lock

    def start(self):
        self._take_state()
        try:
            for folder in ("tmp", "www"):
                os.makedirs(os.path.join(self.state, folder), exist_ok=True)
            values = {
                "STATE": self.state,
                "WEB": WEB,
                "CHILDREN": self.children,
                "WORKERS": self.workers,
                "TILES": self.tiles,
                "TILE_CACHE_SIZE": self.tile_cache_size,
            }
            self._write_nginx_parts()
            listens = self._start_fpms(values)
            values["PHP_SERVERS"] = _upstream_servers(listens)
            self._start_nginx(values)
        except BaseException:
            self.stop()
            raise
        return self

    def _write_nginx_parts(self):
        """gondrel-map/ beside nginx.conf, from the page's code and tile configuration."""
        env = dict(os.environ, GONDREL_MAP_TILES=self.tiles)
        written = subprocess.run(
            [PHP, NGINX_CONF_WRITER, os.path.join(self.state, "gondrel-map")],
            env=env,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            text=True,
        )
        if written.returncode != 0:
            raise ServerError(written.stderr.strip() or "nginx_conf.php failed")

    def _start_fpms(self, values):
        """Starts the php-fpm masters; returns nginx's address of each."""
        root = os.geteuid() == 0
        if self.php_hosts:
            hosts = [
                ("php-fpm-%d" % (n + 1), "127.0.0.1:%d" % free_port())
                for n in range(self.php_hosts)
            ]
        else:
            socket_path = self._socket_path()
            if os.path.exists(socket_path):
                os.unlink(socket_path)  # left by a run that was killed; the lock is ours
            hosts = [("php-fpm", socket_path)]
        for name, listen in hosts:
            conf = os.path.join(self.state, name + ".conf")
            log = os.path.join(self.state, name + ".log")
            with open(conf, "w", encoding="utf-8") as out:
                out.write(_fill("php-fpm-local.conf.in", dict(values, NAME=name, LISTEN=listen)))
            command = [PHP_FPM, "--nodaemonize", "--fpm-config", conf]
            if root:
                command.append("--allow-to-run-as-root")
            with open(log + ".stderr", "w") as stderr:
                process = subprocess.Popen(
                    command,
                    stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL,
                    stderr=stderr,
                    start_new_session=True,
                )
            self.fpms.append((name, process))
        for (name, listen), (_, process) in zip(hosts, self.fpms):
            if self.php_hosts:
                port = int(listen.rsplit(":", 1)[1])

                def ready(port=port):
                    return _accepts(port)

            else:

                def ready(path=listen):
                    return os.path.exists(path)

            _wait_until(ready, process, name, os.path.join(self.state, name + ".log"))
        return [listen if self.php_hosts else '"unix:%s"' % listen for _, listen in hosts]

    def _start_nginx(self, values):
        user_line = ""
        if os.geteuid() == 0:
            # Workers stay root: a non-root worker could not read a tree under /root.
            user_line = "user %s %s;" % (
                pwd.getpwuid(os.geteuid()).pw_name,
                grp.getgrgid(os.getegid()).gr_name,
            )
        error_log = os.path.join(self.state, "nginx-error.log")
        for attempt in range(5):
            port = self.requested_port or free_port()
            values = dict(values, PORT=port, USER_LINE=user_line)
            conf = os.path.join(self.state, "nginx.conf")
            with open(conf, "w", encoding="utf-8") as out:
                out.write(_fill("nginx-local.conf.in", values))
            if os.path.exists(error_log):
                os.unlink(error_log)
            self.nginx = subprocess.Popen(
                [NGINX, "-p", self.state, "-c", conf, "-e", error_log],
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.STDOUT,
                start_new_session=True,
            )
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

    def processes(self):
        """(name, process) of every server started, nginx first."""
        return ([("nginx", self.nginx)] if self.nginx else []) + list(self.fpms)

    def ended(self):
        """'NAME ended (exit N)' for the first server that is no longer running, else None."""
        for name, process in self.processes():
            if process.poll() is not None:
                return "%s ended (exit %s)" % (name, process.returncode)
        return None

    def kill_php_host(self, index):
        """Ends php-fpm host INDEX at once, workers and all, as a host that goes down."""
        name, process = self.fpms[index]
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()

    def stop(self):
        """Ends every server (graceful stop, then kill) and whatever is left of each: a
        master that was killed leaves its workers, which share its process group."""
        for _, process in self.processes():
            if process.poll() is None:
                process.send_signal(signal.SIGQUIT)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    pass
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
        self.nginx = None
        self.fpms = []
        if self._socket_dir:
            shutil.rmtree(self._socket_dir, ignore_errors=True)
            self._socket_dir = None
        if self._lock:
            self._lock.close()
            self._lock = None
