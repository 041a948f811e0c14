"""The shape of the launcher's watches beside Gondrel (the relay, the gpsd watch, the pass
over a recording): a daemon thread that runs until stop(), and gone(), the reason to end the
run once there is one, which the session asks now and then."""
import threading

_JOIN_SECONDS = 5


class Background:
    def __init__(self):
        self._gone = None
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        raise NotImplementedError

    def start(self):
        self._thread.start()
        return self

    def gone(self):
        """Why the run must end, or None."""
        return self._gone

    def stop(self):
        self._stopping.set()
        if self._thread.is_alive():
            self._thread.join(_JOIN_SECONDS)
