#!/usr/bin/python3
"""Compound-file helper for the platform tests, independent of our code.

dump PATH  lists PATH through olefile: one line per storage ("storage NAME
           CLSID") and stream ("stream NAME SIZE CONTENT"), sorted by path;
           CONTENT is the hex bytes up to 64 bytes, else "md5:" and the MD5.
make PATH  writes a small version-3 compound file laid out by hand:
           sector 0 FAT, 1 directory, 2 mini FAT, 3 mini stream, 4-13 the
           5000-byte stream "Embedding 1/Data"; "Contents" (100 bytes) lies in
           mini sectors 0 and 1.
"""
import hashlib
import struct
import sys

import olefile


def dump(path):
    if not olefile.isOleFile(path):
        print("not a compound file")
        return 1
    ole = olefile.OleFileIO(path)
    lines = []
    for entry in ole.listdir(streams=True, storages=True):
        name = "/".join(entry)
        kind = ole.get_type(entry)
        if kind == olefile.STGTY_STORAGE:
            lines.append("storage %s %s" % (name, ole.getclsid(entry) or "-"))
        else:
            data = ole.openstream(entry).read()
            content = data.hex() if len(data) <= 64 else "md5:" + hashlib.md5(data).hexdigest()
            lines.append("stream %s %d %s" % (name, len(data), content))
    lines.append("root %s" % (ole.root.clsid or "-"))
    for line in sorted(lines):
        print(line)
    ole.close()
    return 0


def entry(name, kind, left, right, child, start, size, clsid=b"\0" * 16):
    encoded = (name + "\0").encode("utf-16-le")
    out = encoded.ljust(64, b"\0")
    out += struct.pack("<HBB", len(encoded), kind, 1)  # length, type, black
    out += struct.pack("<III", left, right, child)
    out += clsid
    out += struct.pack("<I", 0) + b"\0" * 16  # state bits, times
    out += struct.pack("<IQ", start, size)
    assert len(out) == 128
    return out


def make(path):
    free, end, fatsect, nostream = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    contents = bytes(range(100))
    data = bytes((i * 7) & 0xFF for i in range(5000))

    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIII", 0, 1, 1, 0)  # dir sectors, FAT sectors, first dir, transaction
    header += struct.pack("<IIIII", 4096, 2, 1, end, 0)  # cut-off, mini FAT, count, DIFAT, count
    header += struct.pack("<I", 0) + struct.pack("<I", free) * 108
    assert len(header) == 512

    fat = [fatsect, end, end, end] + list(range(5, 14)) + [end]
    fat += [free] * (128 - len(fat))
    minifat = [1, end] + [free] * 126
    clsid = bytes(range(0x10, 0x20))
    directory = (entry("Root Entry", 5, nostream, nostream, 1, 3, 128)
                 + entry("Contents", 2, nostream, 2, nostream, 0, 100)
                 + entry("Embedding 1", 1, nostream, nostream, 3, 0, 0, clsid)
                 + entry("Data", 2, nostream, nostream, nostream, 4, 5000))
    sectors = [struct.pack("<128I", *fat), directory, struct.pack("<128I", *minifat),
               contents.ljust(512, b"\0"), data.ljust(5120, b"\0")]
    with open(path, "wb") as f:
        f.write(header + b"".join(sectors))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("dump", "make"):
        sys.exit("usage: olefile_tool.py dump|make PATH")
    sys.exit(dump(sys.argv[2]) if sys.argv[1] == "dump" else make(sys.argv[2]))
