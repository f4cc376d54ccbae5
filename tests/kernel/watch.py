#!/usr/bin/env python3
"""Runs a command in the guest and measures it from a moment that SIGUSR1 marks (an adapter
pulled) to its end: how long it took and how much CPU it used meanwhile, a busy loop's sign.

Usage: watch.py NAME COMMAND...
Writes NAME.status (the command's exit status) and NAME.result ("STATUS SECONDS CPU_SECONDS").
"""
import os
import resource
import signal
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The CPU time of the running process `pid`, its user and system time."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def main():
    name, command = sys.argv[1], sys.argv[2:]
    mark = {}
    child = subprocess.Popen(command)

    def marked(signum, frame):
        mark["at"] = time.monotonic()
        mark["cpu"] = cpu_seconds(child.pid) if child.poll() is None else None

    signal.signal(signal.SIGUSR1, marked)
    status = child.wait()
    ended = time.monotonic()
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    total = usage.ru_utime + usage.ru_stime
    at = mark.get("at", ended)
    cpu = total - mark["cpu"] if mark.get("cpu") is not None else 0.0
    with open(f"{name}.status", "w") as f:
        f.write(f"{status}\n")
    with open(f"{name}.result", "w") as f:
        f.write(f"{status} {ended - at:.3f} {cpu:.3f}\n")


if __name__ == "__main__":
    main()
