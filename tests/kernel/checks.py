#!/usr/bin/env python3
"""Velanor on real serial drivers: one boot of the guest (guest.py), then each check of CHECKS in
turn, each on the 16550 (ttyS1) and the FTDI adapter (ttyUSB0) wired to a velanor-board on this
machine. A check that fails is told and the next one runs; the status is 1 when any failed.

Usage: checks.py IMAGE RUN [CHECK...]
IMAGE is the kernel's folder (image.sh), RUN where the logs go: the boards', qemu's trace, the
guest's console, and this run's own (checks.log). The programs are those that VELANOR_CLI,
VELANOR_BOARD and VELANOR_SERIAL_TEST name, as the guest sees them through the shared root.
"""
import csv
import io
import os
import re
import sys
import time

from board import Board
from guest import ADAPTER, Guest

BY_ID = f"/dev/serial/by-id/usb-QEMU_QEMU_USB_SERIAL_{ADAPTER['serial']}-if00-port0"
# The slowest a single exchange may end once its adapter is pulled, and the most CPU its program
# may use meanwhile: a port that fails is told at the next read, without spinning.
UNPLUGGED_END_S = 5
UNPLUGGED_CPU_S = 0.5
# Where the guest writes what the host reads: Guest.shared.
GUEST_SHARED = "/run/velanor"


class Failure(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise Failure(what)


def each(rows, *checks):
    """Each of `checks` on every row of a table; the failures of all of them, if any."""
    failures = []
    for check in checks:
        for row in rows:
            try:
                check(*row)
            except Failure as failure:
                failures.append(str(failure))
    expect(not failures, "\n  ".join(failures))


class Result:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err

    def __repr__(self):
        return f"status {self.status}, stdout {self.out!r}, stderr {self.err!r}"


class Bench:
    """The guest, its two boards, and the programs of the build as the guest runs them."""

    def __init__(self, image, run):
        self.started = time.monotonic()
        self.log_file = open(os.path.join(run, "checks.log"), "w")
        board = os.environ["VELANOR_BOARD"]
        self.boards = {"/dev/ttyS1": Board(board, "uart", os.path.join(run, "board-uart.log")),
                       "/dev/ttyUSB0": Board(board, "usb", os.path.join(run, "board-usb.log"))}
        self.uart, self.usb = self.boards["/dev/ttyS1"], self.boards["/dev/ttyUSB0"]
        try:
            self.guest = Guest(image, run, self.uart.path, self.usb.path, self.log)
        except BaseException:
            for board in self.boards.values():
                board.stop()
            raise
        self.jobs = 0

    def log(self, text):
        self.log_file.write(f"[{time.monotonic() - self.started:7.2f}] {text}\n")
        self.log_file.flush()

    def cli(self, *arguments, user=None):
        """velanor-cli as the guest runs it, as root or as `user`."""
        program = os.environ["VELANOR_CLI"]
        command = " ".join(shell_quoted(a) for a in [program, *arguments])
        if user:
            command = f"setpriv --reuid={user} --regid={user} --init-groups {command}"
        return command

    def run_jobs(self, jobs, timeout=180):
        """Runs the jobs side by side in the guest, the commands of each one after the other;
        their results, job by job."""
        names = []
        parts = []
        for job in jobs:
            steps = []
            for command in job:
                self.jobs += 1
                name = f"{GUEST_SHARED}/job{self.jobs}"
                names.append(name)
                steps.append(f"{command} >{name}.out 2>{name}.err; echo $? >{name}.status")
            parts.append(f"( {'; '.join(steps)} ) &")
        self.guest.sh(" ".join(parts) + " wait", timeout)
        results = iter(self.result(name) for name in names)
        return [[next(results) for _ in job] for job in jobs]

    def run_all(self, commands, timeout=180):
        """Runs the commands side by side in the guest; their results in order."""
        return [job[0] for job in self.run_jobs([[c] for c in commands], timeout)]

    def run_one(self, command, timeout=180):
        return self.run_all([command], timeout)[0]

    def result(self, name):
        status, out, err = self.files(f"{name}.{part}" for part in ("status", "out", "err"))
        return Result(int(status.strip() or -1), out, err)

    def files(self, paths):
        """The texts of files that the guest wrote under GUEST_SHARED."""
        return [self.file(path) for path in paths]

    def file(self, path):
        expect(path.startswith(GUEST_SHARED + "/"), f"{path} is not shared")
        try:
            with open(os.path.join(self.guest.shared, path[len(GUEST_SHARED) + 1:]),
                      encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError as error:
            raise Failure(f"{path}: {error}")

    def stop(self):
        self.guest.stop()
        for board in self.boards.values():
            board.stop()
        self.log_file.close()


def shell_quoted(text):
    return "'" + text.replace("'", "'\\''") + "'"


def csv_rows(text):
    return list(csv.DictReader(io.StringIO(text)))


def expect_rows_match_board(rows, board, since, what):
    """Each row whole, and the bytes of its exchange as the board logged them, in order."""
    expect(rows, f"{what}: no row")
    sent = "".join(r["envoyé"].replace(" ", "") for r in rows if r["statut"] == "ok")
    got = "".join(r["reçu"].replace(" ", "") for r in rows if r["statut"] == "ok")
    expect(sent == board.received(since) and got == "".join(
        t for way, t in board.bursts(since) if way == "carte -> PC"),
           f"{what}: rows {sent!r}/{got!r}, board {board.bursts(since)}")


# Every reading the program knows, alone, with the CSV that gives its values and bytes.
READINGS = [["pression"], ["heure"], ["esclaves"], ["reception"], ["lire", "0"]]
SERIES = ["pression", "--repeter", "10", "--intervalle", "1s"]


def check_readings(bench):
    """Every reading, then a series of 10 slots, one after the other on each port and side by
    side on the two ports; then the conformance run on each."""
    marks = {port: board.mark() for port, board in bench.boards.items()}
    runs = [(reading, f"{'-'.join(reading)}.csv") for reading in READINGS]
    runs.append((SERIES, "series.csv"))
    jobs = bench.run_jobs([[bench.cli("--port", port, *reading, "--csv", f"{GUEST_SHARED}/{port[5:]}-{csv}")
                            for reading, csv in runs] for port in bench.boards])
    for (port, board), results in zip(bench.boards.items(), jobs):
        tables = bench.files(f"{GUEST_SHARED}/{port[5:]}-{csv}" for _, csv in runs)
        rows = []
        for (reading, _), result, table in zip(runs, results, tables):
            expect(result.status == 0, f"{' '.join(reading)} on {port}: {result}")
            rows += csv_rows(table)
        single, series = rows[:len(READINGS)], rows[len(READINGS):]
        expect(all(r["statut"] == "ok" for r in single), f"{port}: {single}")
        expect(len(series) == 10, f"series on {port}: {len(series)} rows")
        # A busy host may skip a slot; every exchange that ran is whole and as the board saw it.
        expect(all(r["statut"] in ("ok", "créneau sauté") for r in series), f"{port}: {series}")
        expect(sum(r["statut"] == "ok" for r in series) >= 8, f"{port}: {series}")
        expect_rows_match_board(rows, board, marks[port], f"readings on {port}")
    results = bench.run_all([bench.cli("--port", port, "conformite") for port in bench.boards])
    for port, result in zip(bench.boards, results):
        expect(result.status == 0 and "La carte est conforme." in result.out,
               f"conformite on {port}: {result}")


# Line settings: the options given, then what the UART got, as qemu's trace tells it. The
# 16550: rate (115200 / divisor), parity (qemu shows mark as odd and space as even: it ignores
# stick parity), data bits, stop bits (1.5 shows as 2), DTR and RTS from the modem-control
# register. The FTDI: rate (3 MHz over a divisor counted in eighths), parity, data bits, stop bits, its flow-control request (1 RTS/CTS,
# 4 XON/XOFF) and DTR and RTS from its modem-control requests. qemu's FTDI takes neither mark nor
# space parity nor 5 or 6 data bits, and a pseudo-terminal gives qemu's 16550 no CTS: hardware
# flow is checked on the adapter only.
UART_SETTINGS = [
    (["--vitesse", "9600"], "9600 N 8 1", (0, 0)),
    (["--vitesse", "19200", "--bits", "7", "--parite", "paire"], "19200 E 7 1", (0, 0)),
    (["--vitesse", "57600", "--parite", "impaire", "--arret", "2"], "57600 O 8 2", (0, 0)),
    (["--vitesse", "56000", "--bits", "5", "--parite", "marque", "--arret", "1,5"],
     "57600 O 5 2", (0, 0)),
    (["--vitesse", "38400", "--bits", "7", "--parite", "espace"], "38400 E 7 1", (0, 0)),
    (["--vitesse", "4800", "--bits", "6"], "4800 N 6 1", (0, 0)),
    (["--vitesse", "115200", "--controle", "logiciel"], "115200 N 8 1", (0, 0)),
]
USB_SETTINGS = [
    (["--vitesse", "9600"], "9600 N 8 1 0", (0, 0)),
    (["--vitesse", "19200", "--bits", "7", "--parite", "paire"], "19200 E 7 1 0", (0, 0)),
    (["--vitesse", "57600", "--parite", "impaire", "--arret", "2"], "57553 O 8 2 0", (0, 0)),
    (["--vitesse", "115200", "--controle", "materiel"], "115384 N 8 1 1", (0, 1)),
    (["--vitesse", "38400", "--controle", "logiciel"], "38400 N 8 1 4", (0, 0)),
]


def uart_got(trace):
    """The 16550's last parameters and DTR/RTS, from the trace's lines given."""
    params = re.findall(r"serial_update_parameters baudrate=(\d+) parity='(.)' data=(\d) "
                        r"stop=(\d)", trace)
    mcr = re.findall(r"serial_write write addr 0x04 val 0x([0-9a-f]+)", trace)
    lines = int(mcr[-1], 16) if mcr else None
    return (" ".join(params[-1]) if params else None,
            (lines & 1, lines >> 1 & 1) if lines is not None else None)


def usb_got(trace):
    """The FTDI's last settings and DTR/RTS, from the trace's lines given."""
    baud = re.findall(r"usb_serial_set_baud dev \S+ baud rate (\d+)", trace)
    data = re.findall(r"usb_serial_set_data dev \S+ parity (.), data bits (\d), stop bits (\d)",
                      trace)
    flow = re.findall(r"usb_serial_set_flow_control dev \S+ flow control (\d+)", trace)
    dtr = rts = None
    for value in re.findall(r"got control 0x4001, value 0x([0-9a-f]+)", trace):
        value = int(value, 16)
        if value & 0x100:
            dtr = value & 1
        if value & 0x200:
            rts = value >> 1 & 1
    settings = " ".join([baud[-1] if baud else "?", *(data[-1] if data else "???"),
                         flow[-1] if flow else "?"])
    return settings, (dtr, rts)


def check_settings(bench):
    """Each line setting as the UART got it, compared with what the program was asked. The
    boards stay silent: the program then waits for the echo with the port open, and what the
    trace holds once the board has the command is what the program set, before its close drops
    the modem lines."""
    for board in bench.boards.values():
        board.type("silent")
    try:
        for row in range(max(len(UART_SETTINGS), len(USB_SETTINGS))):
            start = len(bench.guest.trace())
            marks, wanted = {}, []
            for port, table, got in (("/dev/ttyS1", UART_SETTINGS, uart_got),
                                     ("/dev/ttyUSB0", USB_SETTINGS, usb_got)):
                if row < len(table):
                    options, settings, lines = table[row]
                    marks[port] = bench.boards[port].mark()
                    bench.guest.sh(bench.cli("--port", port, *options, "pression") +
                                   ' >/dev/null 2>&1 & started="$started $!"')
                    wanted.append((port, options, settings, lines, got))
            for port, mark in marks.items():
                wait_for(lambda: bench.boards[port].received(mark) == "02",
                         f"{port}: the board has not had the command")
            trace = bench.guest.trace()[start:]
            # Seen: the programs need not wait for the echo any longer.
            bench.guest.sh('kill -KILL $started; wait; started=')
            for port, options, settings, lines, got in wanted:
                expect(got(trace) == (settings, lines),
                       f"{port} {options}: the UART got {got(trace)}, not {(settings, lines)}")
    finally:
        for board in bench.boards.values():
            board.type("clear")


def wait_for(condition, what, timeout=30):
    deadline = time.monotonic() + timeout
    while not condition():
        expect(time.monotonic() < deadline, what)
        time.sleep(0.05)


# Settings that the driver keeps otherwise: the 8250 gives at most 115200 baud and keeps the rate
# the port had before (that of its last user), the FTDI chip that qemu models gives at most
# 3000000 and falls back to 9600, and its driver takes neither 5 nor 6 data bits.
REFUSED = [
    ("/dev/ttyS1", ["--vitesse", "256000"], r"vitesse \d+ au lieu de 256000"),
    ("/dev/ttyS1", ["--vitesse", "128000"], r"vitesse \d+ au lieu de 128000"),
    ("/dev/ttyS1", ["--vitesse", "4000000"], r"vitesse \d+ au lieu de 4000000"),
    ("/dev/ttyUSB0", ["--vitesse", "4000000"], r"vitesse 9600 au lieu de 4000000"),
    ("/dev/ttyUSB0", ["--bits", "6"], r"bits de données 8 au lieu de 6"),
]


def check_refused(bench):
    """A setting that the driver refuses: the port's error, naming what was asked and what the
    driver kept, and nothing sent. Then the serial layer's own test of the same on a real port,
    the Setup dialog's path."""
    marks = {port: board.mark() for port, board in bench.boards.items()}
    rates = [(port, dict(zip(options[::2], options[1::2])).get("--vitesse"))
             for port, options, _ in REFUSED]
    test = os.environ["VELANOR_SERIAL_TEST"]
    layer = [f"QT_QPA_PLATFORM=offscreen VELANOR_REAL_PORT={port} VELANOR_REFUSED_RATE={rate} "
             f"{test} refusedRateIsTold" for port, rate in rates if rate]
    # One after the other: each opens its port for exclusive use.
    results = bench.run_jobs([[bench.cli("--port", port, *options, "pression")
                               for port, options, _ in REFUSED] + layer])[0]
    told, tested = results[:len(REFUSED)], results[len(REFUSED):]
    time.sleep(0.5)

    def refused(port, options, kept, result):
        pattern = re.escape(f"velanor-cli : {port} : réglages de la ligne refusés : réglages "
                            f"gardés par le pilote : ") + kept + "\n"
        expect(result.status == 3 and re.fullmatch(pattern, result.err),
               f"{port} {options}: {result}")

    def in_serial_layer(result):
        expect(result.status == 0 and "PASS   : TestSerialPort::refusedRateIsTold" in result.out
               and "SKIP" not in result.out, f"tst_serialport: {result}")

    each([(*row, result) for row, result in zip(REFUSED, told)], refused)
    each([(result,) for result in tested], in_serial_layer)
    for port, board in bench.boards.items():
        expect(board.received(marks[port]) == "", f"{port}: sent {board.received(marks[port])!r}")


def check_ports(bench):
    """`ports` on real devices: the adapter with its stable name, the UARTs in the order people
    read numbers (ttyS4 before ttyS10)."""
    result = bench.run_one(bench.cli("ports"))
    expect(result.status == 0, f"ports: {result}")
    lines = result.out.splitlines()
    expect(f"ttyUSB0\t{BY_ID}" in lines, f"ports: no ttyUSB0 with {BY_ID}: {lines}")
    names = [line.split("\t")[0] for line in lines]
    uarts = [n for n in names if n.startswith("ttyS")]
    expect(uarts == [f"ttyS{n}" for n in sorted(int(u[4:]) for u in uarts)] and "ttyS10" in uarts,
           f"ports: {names}")


def check_dialout(bench):
    """A member of dialout opens both ports; an account outside it is told the port's error."""
    results = bench.run_all([bench.cli("--port", BY_ID, "pression", user="velanor-user"),
                             bench.cli("--port", "/dev/ttyS1", "pression", user="velanor-user"),
                             bench.cli("--port", "/dev/ttyS1", "pression", user="velanor-other")])
    expect(results[0].status == 0 and results[1].status == 0, f"dialout: {results}")
    expect(results[2].status == 3 and results[2].err.startswith(
        "velanor-cli : /dev/ttyS1 : ouverture du port impossible : "),
           f"outside dialout: {results[2]}")


def cpu_watched(bench, command):
    """Starts `command` in the guest under watch.py, which notes its CPU time when told and when
    it ends; returns the watcher's name."""
    bench.jobs += 1
    name = f"{GUEST_SHARED}/job{bench.jobs}"
    watch = os.path.join(os.path.dirname(os.path.abspath(__file__)), "watch.py")
    bench.guest.sh(f"python3 {watch} {name} {command} >{name}.out 2>{name}.err "
                   f"</dev/null & echo $! >{name}.pid")
    return name


def watched_end(bench, name):
    """Marks the moment (the adapter pulled), then waits for the end: status, seconds and CPU
    seconds from the mark, and the program's output."""
    bench.guest.sh(f"kill -USR1 $(cat {name}.pid)")
    bench.guest.sh(f"while kill -0 $(cat {name}.pid) 2>/dev/null; do sleep 0.1; done",
                   timeout=60)
    status, seconds, cpu = bench.file(f"{name}.result").split()
    return int(status), float(seconds), float(cpu), bench.result(name).err


def check_unplug(bench):
    """The adapter pulled during one exchange, then during a series: the port's error, named,
    whole rows, the end within UNPLUGGED_END_S with little CPU, the port let go (plugged back it
    is ttyUSB0 again, not ttyUSB1)."""
    for port, options, what in [
            ("/dev/ttyUSB0", ["pression"], "one exchange"),
            (BY_ID, ["pression", "--repeter", "1000", "--intervalle", "1s", "--csv",
                     f"{GUEST_SHARED}/unplugged.csv"], "series")]:
        series = what == "series"
        if not series:
            bench.usb.type("silent")
        mark = bench.usb.mark()
        name = cpu_watched(bench, bench.cli("--port", port, *options))
        deadline = time.monotonic() + 60
        while len(bench.usb.received(mark)) < (6 if series else 2):
            expect(time.monotonic() < deadline, f"{what}: the board saw {bench.usb.bursts(mark)}")
            time.sleep(0.1)
        bench.guest.unplug()
        status, seconds, cpu, err = watched_end(bench, name)
        bench.usb.type("clear")
        expect(status == 3, f"{what}: status {status}, {err!r}")
        expect(seconds < UNPLUGGED_END_S and cpu < UNPLUGGED_CPU_S,
               f"{what}: ended {seconds:.2f} s after, {cpu:.2f} s of CPU")
        prefix = "série arrêtée : " if series else ""
        expect(err.startswith(f"velanor-cli : {prefix}{port} : "), f"{what}: {err!r}")
        if series:
            rows = csv_rows(bench.file(f"{GUEST_SHARED}/unplugged.csv"))
            expect(rows[-1]["statut"] == "erreur du port" and
                   all(r["statut"] == "ok" for r in rows[:-1]) and len(rows) >= 3,
                   f"{what}: {rows}")
        replug(bench)


def replug(bench):
    """Plugs the adapter back and waits for its stable name: the re-plug of the reconnection's
    checks. The old descriptor let go, the adapter is ttyUSB0 again."""
    bench.guest.replug()
    status, text = bench.guest.sh(f"udevadm settle; for i in $(seq 100); do [ -e {BY_ID} ] && "
                                  f"break; sleep 0.1; done; readlink -f {BY_ID}", timeout=60)
    expect(text.strip() == "/dev/ttyUSB0", f"plugged back as {text.strip()!r}")


CHECKS = {
    "ports": check_ports,
    "settings": check_settings,
    "refused": check_refused,
    "readings": check_readings,
    "dialout": check_dialout,
    "unplug": check_unplug,
}


def main():
    image, run, *only = sys.argv[1:]
    for name in only:
        if name not in CHECKS:
            sys.exit(f"checks.py: no check {name}; {' '.join(CHECKS)}")
    started = time.monotonic()
    bench = Bench(image, run)
    print(f"kernel: guest ready in {bench.guest.boot_seconds:.1f} s", flush=True)
    failed = []
    try:
        for name, check in CHECKS.items():
            if only and name not in only:
                continue
            began = time.monotonic()
            try:
                check(bench)
                print(f"PASS {name} ({time.monotonic() - began:.1f} s)", flush=True)
            except (Failure, TimeoutError) as failure:
                failed.append(name)
                print(f"FAIL {name}: {failure}", flush=True)
    finally:
        bench.stop()
    print(f"kernel: {len(failed)} check(s) failed; {time.monotonic() - started:.1f} s in all; "
          f"logs in {run}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
