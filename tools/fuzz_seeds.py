#!/usr/bin/env python3
"""Writes the seed inputs of the fuzzing harnesses from the demo game (as packed: Shift-JIS
texts, generated pictures, the archive), one folder per harness."""
import argparse
import glob
import os
import struct
import zlib


def write(folder: str, name: str, data: bytes) -> None:
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def small_png(ctype: int, depth: int, interlace: int, size: int = 13) -> bytes:
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    row_bytes = (size * channels * depth + 7) // 8
    raw = b"".join(bytes([y % 5]) + bytes((x * 37 + y * 11) & 0xFF for x in range(row_bytes)) for y in range(size))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, depth, ctype, 0, 0, interlace))
    if ctype == 3:
        png += chunk(b"PLTE", bytes(range(48)))
        png += chunk(b"tRNS", bytes([0, 128, 255]))
    return png + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--work", required=True, help="the demo's packed files (build_demo.py --work)")
    ap.add_argument("--archive", required=True, help="the demo's archive")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    out = lambda harness: os.path.join(args.out, harness)

    with open(args.archive, "rb") as f:
        archive = f.read()
    write(out("archive"), "demo.dat", archive)
    write(out("kestpack"), "demo.dat", archive)

    texts = sorted(glob.glob(os.path.join(args.work, "script", "*.txt")))
    texts += [os.path.join(args.work, n) for n in ("flags.txt", "info.txt")]
    lines = []
    for path in texts:
        with open(path, "rb") as f:
            data = f.read()
        name = os.path.basename(path)
        write(out("textfile"), name, data)
        write(out("script"), name, data)
        lines += [l.strip() for l in data.split(b"\r\n") if l.strip()]

    # The first script as a maker writes it: UTF-8 with the byte-order mark and LF line ends.
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "script", "start.txt")
    if os.path.exists(source):
        with open(source, "rb") as f:
            utf8 = b"\xef\xbb\xbf" + f.read()
        write(out("textfile"), "start-utf8.txt", utf8)
        write(out("script"), "start-utf8.txt", utf8)

    for i, line in enumerate(lines):
        if line.startswith(b"?") and b"=" in line:
            write(out("expression"), "%03d" % i, line.split(b"=", 1)[1].strip())
        elif line.startswith(b".IF"):
            write(out("expression"), "%03d" % i, line[3:])
        elif line.startswith(b"."):
            write(out("params"), "%03d" % i, line.split(b" ", 1)[-1])
        elif not line.startswith((b";", b"#", b"{", b"}")):
            # The window mode in the first byte: adv, novel, dual, multi; skip or auto.
            write(out("textline"), "%03d" % i, bytes([i % 8 | (i & 8)]) + line)
            write(out("typing"), "%03d" % i, bytes([i & 0xFF]) + line)

    # Small pictures of every colour type and depth, each row with another filter, some of
    # them interlaced; and one face of the demo.
    for ctype, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
        for depth in depths:
            for interlace in (0, 1):
                write(out("png"), "t%d-d%d-i%d.png" % (ctype, depth, interlace), small_png(ctype, depth, interlace))
    faces = sorted(glob.glob(os.path.join(args.work, "img", "face_*.png")))
    if faces:
        with open(faces[0], "rb") as f:
            write(out("png"), os.path.basename(faces[0]), f.read())

    # Rows: filter, pixel size, the row above, the row.
    for f in range(5):
        for bpp in (1, 3, 4, 8):
            write(out("rowfilters"), "%d-%d" % (f, bpp), bytes([f, bpp - 1]) + bytes(range(2 * 3 * bpp)))

    with open(os.path.join(args.work, "flags.txt"), "rb") as f:
        flags = f.read()
    values = struct.pack("<1000i", *range(1000))
    write(out("flags"), "demo", flags + b"\xff" + values + b"\xff" + values[:40])

    # The default configuration block.
    config = struct.pack("<ii4B4i6B8B12B2x", 5, 5, 1, 1, 1, 1, 50, 50, 50, 50, 0, 0, 0, 0, 10, 2,
                         2, 3, 0, 0, 0, 0, 0, 0, *([0] * 12))
    assert len(config) == 56
    write(out("config"), "default", config)

    # A slot: its header, then a script state naming start.txt at line 2, a stage block with a
    # background, local variables.
    header = struct.pack("<Q", 133000000000000000) + b"2026/12/18 20:00".ljust(100, b"\0")
    header += b"chapter".ljust(100, b"\0") + b"sub".ljust(100, b"\0")
    state = b"chapter".ljust(100, b"\0") + b"sub".ljust(100, b"\0") + bytes(4)
    state += (b"start.txt".ljust(260, b"\0") + struct.pack("<iiB3x", 2, 0, 0)).ljust(272 * 16, b"\0")
    stage = b"bg.png".ljust(260, b"\0").ljust(2736, b"\0")
    write(out("saveslot"), "slot", header + state + stage + values)

    # The same slot for the whole load path.
    write(out("saveload"), "slot", header + state + stage + values)

    # Definitions with the section in the first byte; maps; the quiz; the events of a play.
    for path in sorted(glob.glob(os.path.join(args.work, "anime", "*.img"))):
        with open(path, "rb") as f:
            definition = f.read()
        for section in (0, 1):
            write(out("anime"), "%s-%d" % (os.path.basename(path), section), bytes([section]) + definition)
    demo_files = {}
    for folder, harness in (("map", "map"), ("quiz", "quiz")):
        for path in sorted(glob.glob(os.path.join(args.work, folder, "*.txt"))):
            with open(path, "rb") as f:
                demo_files[os.path.basename(path)] = f.read()
            write(out(harness), os.path.basename(path), demo_files[os.path.basename(path)])
    write(out("playevents"), "demo", b"# a play\n0 move 400 300\n1500 click\n1600 rclick 10 20\n"
          b"2000 key Shift+Return\n2100 wheel -1\n2200 ctrl on\n2300 ctrl off\n3000 shot a.png\n9000 quit\n")
    write(out("playevents"), "crlf", b"10 key F5\r\n20 key KP7\r\n30 click 799 599\r\n")

    # Read lines: a header of magic and total length, then nothing; window settings.
    def fnv(data: bytes) -> int:
        h = 2166136261
        for b in data:
            h = ((h ^ b) * 16777619) & 0xFFFFFFFF
        return h
    entries = [(b"start.txt", bytes([0xFF, 0x0F])), (b"chapter1.txt", bytes([0x01] + [0] * 30 + [0x80]))]
    body = b"".join(struct.pack("<H", len(n)) + n + struct.pack("<I", len(bits)) + bits for n, bits in entries)
    write(out("readdata"), "two-files", b"KRD1" + struct.pack("<III", 16 + len(body), fnv(body), len(entries)) + body)
    write(out("readdata"), "empty", b"")
    write(out("window"), "placed", b"x=100\ny=80\nwidth=1600\nheight=1200\nscaling=sharp\n")

    # The lint: each demo script as "start.txt" with the flags, the face definition, the map
    # and the first chapter, cut by NUL bytes.
    with open(os.path.join(args.work, "anime", "aoi.img"), "rb") as f:
        aoi = f.read()
    with open(os.path.join(args.work, "script", "chapter1.txt"), "rb") as f:
        chapter = f.read()
    for path in sorted(glob.glob(os.path.join(args.work, "script", "*.txt"))):
        with open(path, "rb") as f:
            script = f.read()
        game = b"\0".join([script, flags, aoi, demo_files.get("town.txt", b""), chapter])
        write(out("lint"), os.path.basename(path), game)
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
