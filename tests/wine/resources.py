#!/usr/bin/env python3
"""resources.py PROGRAM.exe: the kinds of resource that a Windows program carries (icon,
version, manifest) and its version information's FileDescription, one a line, as Explorer shows
them in the file's properties."""
import struct
import sys

KINDS = {3: "icône", 14: "groupe d'icônes", 16: "version", 24: "manifeste"}


def resource_root(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    for i in range(sections):
        at = optional + optional_size + 40 * i
        size, address, _, raw = struct.unpack_from("<IIII", data, at + 8)
        if address <= rva < address + size:
            return raw + rva - address
    return None


def main():
    data = open(sys.argv[1], "rb").read()
    root = resource_root(data)
    if root is None:
        print("aucune ressource")
        return
    named, ids = struct.unpack_from("<HH", data, root + 12)
    for i in range(named + ids):
        kind = struct.unpack_from("<I", data, root + 16 + 8 * (i + 0))[0]
        if kind in KINDS:
            print(KINDS[kind])
    key = "FileDescription".encode("utf-16-le") + b"\0\0"
    at = data.find(key)
    if at >= 0:
        at += len(key)
        at += (4 - at % 4) % 4
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        print("description : " + data[at:end].decode("utf-16-le"))


main()
