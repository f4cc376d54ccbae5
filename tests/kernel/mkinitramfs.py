#!/usr/bin/env python3
"""Writes the guest's initramfs: busybox, the few modules the guest loads and its first stage.

Usage: mkinitramfs.py KERNEL_ROOT INIT OUTPUT

KERNEL_ROOT is Debian's kernel package unpacked (not installed); INIT becomes /init. The
archive is an uncompressed newc cpio, written here so that cpio(1) is not needed. The package
ships no modules.dep (depmod runs when it is installed): each module's dependencies are read
from its own .modinfo section, and the modules are listed in /modules.order in load order.
"""
import lzma
import os
import subprocess
import sys

# The host's root over 9p (virtio), made writable in RAM by an overlay; the FTDI adapter's driver
# behind its xHCI controller. The 16550's driver (8250) is built into Debian's kernel.
WANTED = ["virtio_pci", "9pnet_virtio", "9p", "overlay", "xhci_pci", "ftdi_sio"]
BUSYBOX = "/bin/busybox"


def module_name(file_name):
    for suffix in (".ko.xz", ".ko.zst", ".ko.gz", ".ko"):
        if file_name.endswith(suffix):
            file_name = file_name[: -len(suffix)]
    return file_name.replace("-", "_")


def module_bytes(path):
    if path.endswith(".xz"):
        with lzma.open(path) as f:
            return f.read()
    if path.endswith(".zst"):
        return subprocess.run(["zstd", "-dc", path], check=True, capture_output=True).stdout
    with open(path, "rb") as f:
        return f.read()


class Modules:
    """The modules of one kernel version, and the order in which a list of them loads."""

    def __init__(self, folder):
        self.paths = {}
        for root, _, files in os.walk(os.path.join(folder, "kernel")):
            for f in files:
                if ".ko" in f:
                    self.paths[module_name(f)] = os.path.join(root, f)
        with open(os.path.join(folder, "modules.builtin")) as f:
            self.builtin = {module_name(os.path.basename(line.strip())) for line in f}

    def depends(self, name):
        for field in module_bytes(self.paths[name]).split(b"\0"):
            if field.startswith(b"depends="):
                return [module_name(d) for d in field[len(b"depends="):].decode().split(",") if d]
        return []

    def load_order(self, wanted):
        order = []

        def visit(name):
            if name in order or name in self.builtin:
                return
            if name not in self.paths:
                sys.exit(f"mkinitramfs: module {name} is neither in the package nor built in")
            for dependency in self.depends(name):
                visit(dependency)
            order.append(name)

        for name in wanted:
            visit(name)
        return order


class Cpio:
    """A newc archive written entry by entry, owned by root."""

    def __init__(self, out):
        self.out = out
        self.inode = 1

    def entry(self, name, mode, data=b"", rdev=(0, 0)):
        name_z = name.encode() + b"\0"
        fields = [self.inode, mode, 0, 0, 1, 0, len(data), 0, 0, rdev[0], rdev[1], len(name_z), 0]
        self.inode += 1
        header = b"070701" + b"".join(b"%08X" % v for v in fields)
        self.out.write(header + name_z + b"\0" * (-(len(header) + len(name_z)) % 4))
        self.out.write(data + b"\0" * (-len(data) % 4))

    def folder(self, name):
        self.entry(name, 0o040755)

    def file(self, name, data, mode=0o755):
        self.entry(name, 0o100000 | mode, data)

    def char_device(self, name, major, minor):
        self.entry(name, 0o020600, rdev=(major, minor))

    def close(self):
        self.entry("TRAILER!!!", 0)


def main():
    kernel_root, init, output = sys.argv[1:4]
    versions = os.listdir(os.path.join(kernel_root, "lib/modules"))
    if len(versions) != 1:
        sys.exit(f"mkinitramfs: one kernel version expected, found {versions}")
    modules = Modules(os.path.join(kernel_root, "lib/modules", versions[0]))
    order = modules.load_order(WANTED)
    with open(output, "wb") as out:
        cpio = Cpio(out)
        for name in ("bin", "dev", "proc", "sys", "mnt", "mnt/host", "mnt/rw", "newroot", "lib",
                     "lib/modules"):
            cpio.folder(name)
        cpio.char_device("dev/console", 5, 1)
        with open(BUSYBOX, "rb") as f:
            cpio.file("bin/busybox", f.read())
        with open(init, "rb") as f:
            cpio.file("init", f.read())
        for name in order:
            cpio.file(f"lib/modules/{name}.ko", module_bytes(modules.paths[name]), 0o644)
        cpio.file("modules.order", "".join(n + "\n" for n in order).encode(), 0o644)
        cpio.close()
    print(f"mkinitramfs: kernel {versions[0]}, modules {' '.join(order)}")


if __name__ == "__main__":
    main()
