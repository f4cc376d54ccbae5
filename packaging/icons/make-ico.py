#!/usr/bin/env python3
"""Packs the rendered PNG sizes into velanor.ico, the Windows program's icon (PNG entries)."""
import struct
from pathlib import Path

here = Path(__file__).parent
images = [(size, (here / str(size) / "io.github.velanor.Velanor.png").read_bytes())
          for size in (48, 256)]
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries, data = b"", b""
for size, png in images:
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
    data += png
(here / "velanor.ico").write_bytes(header + entries + data)
