"""The virtual machine: Debian's kernel under qemu without KVM (TCG), the host's root shared
read-only, ttyS0 a console with a shell that this class drives, ttyS1 a 16550 (the kernel's 8250
driver) and ttyUSB0 an FTDI adapter (ftdi_sio) behind an xHCI controller, each wired to a host
pseudo-terminal: a velanor-board's. The guest's /run/velanor is a folder of this machine
(Guest.shared), where its commands leave what they write. qemu's trace events record the line
settings that each UART got, and its machine protocol plugs the adapter out and back."""
import os
import re
import socket
import shutil
import subprocess
import tempfile
import threading
import time

from monitor import Monitor

HERE = os.path.dirname(os.path.abspath(__file__))

# The adapter as udev names it under /dev/serial/by-id: its serial number is fixed, and so is its
# port on the controller, so that the name stays the same from one plugging to the next.
ADAPTER = {"driver": "usb-serial", "id": "ftdi", "chardev": "ftdi0", "bus": "xhci.0", "port": "1",
           "serial": "VELANOR-1"}
# Two cards of four UARTs besides ttyS0 and ttyS1, unwired: ttyS4 to ttyS11, for the order of the
# port list.
UART_CARDS = ["pci-serial-4x", "pci-serial-4x"]
UARTS = 12
# The 16550's line settings and modem-control register, the FTDI's control requests.
TRACES = ["serial_update_parameters", "serial_write", "usb_serial_*"]


class Guest:
    def __init__(self, image, run, uart_pty, usb_pty, log):
        self.log = log
        self.trace_path = os.path.join(run, "qemu-trace.log")
        # Apart from `run`: a socket's path has at most 107 bytes.
        self.sockets = tempfile.mkdtemp(prefix="velanor-qemu-")
        console = os.path.join(self.sockets, "console")
        qmp = os.path.join(self.sockets, "qmp")
        # A folder of `run` that the guest writes in: the results of its commands come back
        # without crossing the console, which qemu gives the pace of a real line.
        self.shared = os.path.join(run, "shared")
        os.makedirs(self.shared, exist_ok=True)
        command = self._command(image, uart_pty, usb_pty, console, qmp)
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=open(os.path.join(run, "qemu.out"), "w"),
                                        stderr=subprocess.STDOUT)
        self.buffer = b""
        self.position = 0
        self.count = 0
        self.cond = threading.Condition()
        try:
            self.console = self._connect(console, run)
            self.console_log = open(os.path.join(run, "console.log"), "wb")
            threading.Thread(target=self._read, daemon=True).start()
            self.monitor = Monitor(qmp)
            self.expect(rb"VELANOR-GUEST-READY ([0-9.]+)\n", timeout=240)
        except BaseException:
            self.process.kill()
            self.process.wait()
            shutil.rmtree(self.sockets, ignore_errors=True)
            raise
        self.boot_seconds = time.monotonic() - self.started

    def _command(self, image, uart_pty, usb_pty, console, qmp):
        append = (f"console=ttyS0,115200 quiet panic=-1 8250.nr_uarts={UARTS} "
                  f"velanor.stage2={HERE}/guest-shell.sh velanor.udev={image}/udev")
        adapter = ",".join(f"{k}={v}" for k, v in ADAPTER.items())
        command = [
            "qemu-system-x86_64", "-nodefaults", "-no-user-config", "-accel", "tcg", "-M", "pc",
            "-cpu", "max", "-smp", "1", "-m", "512", "-display", "none", "-vga", "none",
            "-no-reboot", "-kernel", os.path.join(image, "vmlinuz"),
            "-initrd", os.path.join(image, "initramfs.cpio"), "-append", append,
            "-chardev", f"socket,id=console,path={console},server=on,wait=on",
            "-device", "isa-serial,chardev=console,index=0",
            "-virtfs", "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,"
                       "multidevs=remap",
            "-virtfs", f"local,path={self.shared},mount_tag=shared,security_model=none",
            "-qmp", f"unix:{qmp},server=on,wait=off",
            # A host tty chardev: qemu passes the guest's speed and stop bits on to the pty.
            "-chardev", f"serial,id=uart1,path={uart_pty}",
            "-device", "isa-serial,chardev=uart1,index=1",
            "-device", "qemu-xhci,id=xhci",
            "-chardev", f"serial,id=ftdi0,path={usb_pty}",
            "-device", adapter,
            "-D", self.trace_path]
        for card in UART_CARDS:
            command += ["-device", card]
        for event in TRACES:
            command += ["-trace", event]
        return command

    def _connect(self, path, run):
        """The console's socket, once qemu listens on it (its file comes a moment before)."""
        deadline = time.monotonic() + 30
        while True:
            console = socket.socket(socket.AF_UNIX)
            try:
                console.connect(path)
                return console
            except OSError:
                console.close()
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError(f"qemu did not start: see {run}/qemu.out")
                time.sleep(0.01)

    def _read(self):
        while True:
            try:
                data = self.console.recv(65536)
            except OSError:
                return
            if not data:
                return
            self.console_log.write(data)
            self.console_log.flush()
            with self.cond:
                self.buffer += data
                self.cond.notify_all()

    def expect(self, pattern, timeout):
        regex = re.compile(pattern)
        with self.cond:
            if not self.cond.wait_for(lambda: regex.search(self.buffer, self.position), timeout):
                raise TimeoutError(f"{pattern!r} not seen; the console ends with "
                                   f"{self.buffer[-400:]!r}")
            match = regex.search(self.buffer, self.position)
            self.position = match.end()
            return match

    def sh(self, command, timeout=120):
        """Runs `command` in the guest's shell, its input empty; returns (status, output)."""
        self.count += 1
        tag = f"__VELANOR_{self.count}__"
        start = self.position
        self.log(f"guest$ {command}")
        self.console.sendall(f"{{ {command}\n}} </dev/null 2>&1; echo \"{tag} $?\"\n".encode())
        match = self.expect(re.escape(tag.encode()) + rb" (\d+)\n", timeout)
        output = self.buffer[start:match.start()].decode(errors="replace")
        self.log(output.rstrip("\n") + f"\n[{int(match.group(1))}]")
        return int(match.group(1)), output

    def trace(self):
        with open(self.trace_path, errors="replace") as f:
            return f.read()

    def unplug(self):
        """Pulls the adapter out, as a cable is, and waits until the guest has seen it go."""
        since = time.monotonic()
        self.monitor.command("device_del", id=ADAPTER["id"])
        self.monitor.wait_event("DEVICE_DELETED", since)

    def replug(self):
        """Plugs the same adapter back, on the same port with the same serial number."""
        self.monitor.command("device_add", **ADAPTER)

    def stop(self):
        try:
            self.monitor.command("quit")
        except Exception:
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.console.close()
        self.console_log.close()
        shutil.rmtree(self.sockets, ignore_errors=True)
