"""Serial ports that fail: one that cannot be opened gives an error message and ends the
run; a device that goes away while Gondrel waits leaves it idle and still stoppable."""

import time

import gondrel_e2e as e2e
from gondrel_e2e import wd
from shared_names import GONDREL

COPIED_BEFORE = "copied before the run"


class SerialFaultTests(e2e.E2ETestCase):
    def test_port_that_does_not_open(self):
        def no_such_port():
            e2e.unmap_com_port(9)
            return "COM9:"

        def unplugged_before_start():
            port = e2e.PtyPort(6)
            e2e.map_com_port(6, port.port_path)  # the link leads nowhere: socat is not running
            return port.name

        for legend, make_port in (
            ("no such port", no_such_port),
            ("device unplugged before the start", unplugged_before_start),
        ):
            with self.subTest(legend):
                wd.set_clipboard(COPIED_BEFORE)
                run = self.start_gondrel(make_port() + " n 0 0 1 1")
                box = wd.wait_message_box(e2e.ERROR_CAPTION)
                self.assertEqual(GONDREL.string("IDS_COM_PORT_FAILED"), box.text)
                self.assertEqual(e2e.CONNECTING, run.status(), "the status line under the error")
                wd.answer(box)
                self.assertEqual(0, run.wait_exit())
                self.assertEqual(COPIED_BEFORE, wd.clipboard())
        e2e.unmap_com_port(6)

    def test_device_gone_while_waiting(self):
        port = self.serial_port()
        run = self.start_gondrel("COM5: n 0 0 1 1")
        run.wait_status(e2e.WAITING)
        port.replay(e2e.sample("st-teseo-liv3f.log"), "--void", "--loop")
        run.lamp_changes(1)
        port.unplug()
        run.lamp_changes(1)  # a wait step after the hang-up

        # A port that keeps failing must not make Gondrel (or the wineserver that serves
        # its reads) spin: a loose bound, far above an idle wait and far below a busy loop.
        server = e2e.wineserver_pid()
        pids = [run.program.pid] + ([server] if server else [])
        started, before = time.monotonic(), [e2e.cpu_seconds(pid) for pid in pids]
        run.lamp_changes(3)
        elapsed = time.monotonic() - started
        for pid, cpu in zip(pids, before):
            share = (e2e.cpu_seconds(pid) - cpu) / elapsed
            self.assertLess(share, 0.25, "CPU share of pid %d after the device went away" % pid)

        self.assertEqual(e2e.WAITING, run.status())
        run.press_stop()
        self.assertEqual(0, run.wait_exit(20))


if __name__ == "__main__":
    e2e.main()
