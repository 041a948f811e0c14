"""What a watch of the launcher says, as it says it: pass put as its `say`."""
import queue
import time

WAIT_SECONDS = 30


class Heard(queue.Queue):
    def wait_for(self, *words):
        """The first text said that holds all `words`; AssertionError after a while."""
        deadline = time.monotonic() + WAIT_SECONDS
        heard = []
        while time.monotonic() < deadline:
            try:
                text = self.get(timeout=deadline - time.monotonic())
            except queue.Empty:
                break
            heard.append(text)
            if all(word in text for word in words):
                return text
        raise AssertionError(f"nothing said with {words}; heard {heard}")
