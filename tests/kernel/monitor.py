"""qemu's machine protocol (QMP) on its Unix socket: commands and their replies, one at a time,
and the events, kept with the monotonic time they came at."""
import json
import socket
import threading
import time


class Monitor:
    def __init__(self, path, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            self.sock = socket.socket(socket.AF_UNIX)
            try:
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.file = self.sock.makefile("rw")
        self.replies = []
        self.events = []
        self.cond = threading.Condition()
        json.loads(self.file.readline())  # the greeting
        threading.Thread(target=self._read, daemon=True).start()
        self.command("qmp_capabilities")

    def _read(self):
        try:
            for line in self.file:
                message = json.loads(line)
                with self.cond:
                    if "event" in message:
                        message["at"] = time.monotonic()
                        self.events.append(message)
                    else:
                        self.replies.append(message)
                    self.cond.notify_all()
        except (OSError, ValueError):  # qemu has quit
            pass

    def command(self, name, timeout=30, **arguments):
        with self.cond:
            self.file.write(json.dumps({"execute": name, "arguments": arguments}) + "\n")
            self.file.flush()
            if not self.cond.wait_for(lambda: self.replies, timeout):
                raise TimeoutError(f"QMP {name}: no reply")
            reply = self.replies.pop(0)
        if "error" in reply:
            raise RuntimeError(f"QMP {name}: {reply['error']}")
        return reply["return"]

    def wait_event(self, name, since, timeout=30):
        def found():
            return next((e for e in self.events if e["event"] == name and e["at"] >= since), None)

        with self.cond:
            if not self.cond.wait_for(found, timeout):
                raise TimeoutError(f"QMP event {name}")
            return found()
