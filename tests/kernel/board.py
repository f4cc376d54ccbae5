"""velanor-board on the host, at the far end of one of the guest's serial ports: the
pseudo-terminal it serves, and its log of what it received and sent, burst by burst."""
import re
import signal
import subprocess
import threading

BURST = re.compile(r'(PC -> carte|carte -> PC) : "(.*)"')


class Board:
    def __init__(self, program, name, log_path, *options):
        self.name = name
        self.process = subprocess.Popen([program, *options], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, bufsize=1)
        self.path = self.process.stdout.readline().strip()
        if not self.path.startswith("/dev/pts/"):
            raise RuntimeError(f"velanor-board ({name}) said {self.path!r}")
        self.lines = []
        self.lock = threading.Lock()
        self.log = open(log_path, "w")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append(line.rstrip("\n"))
            self.log.write(line)
            self.log.flush()

    def mark(self):
        """Where the log is now: bursts() from here on."""
        with self.lock:
            return len(self.lines)

    def bursts(self, since=0):
        """[(direction, text)], direction "PC -> carte" or "carte -> PC", text as the log
        quotes it."""
        with self.lock:
            lines = self.lines[since:]
        return [m.groups() for m in map(BURST.search, lines) if m]

    def received(self, since=0):
        return "".join(text for way, text in self.bursts(since) if way == "PC -> carte")

    def type(self, line):
        """A fault or a setting, as typed at its prompt ("silent", "clear")."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
