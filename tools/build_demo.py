#!/usr/bin/env python3
"""Builds the bundled demo game: converts its UTF-8 texts to Shift-JIS, adds the generated
pictures and sounds, and packs them."""
import argparse
import os
import shutil
import subprocess
import sys

TEXT_EXTENSIONS = {".txt", ".img"}


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--kestpack", required=True)
    ap.add_argument("--sounds", help="the sound synthesiser, kestrune_demo_sounds")
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    if os.path.isdir(args.work):
        shutil.rmtree(args.work)
    os.makedirs(args.work)
    for root, _dirs, files in os.walk(args.source):
        rel = os.path.relpath(root, args.source)
        for name in files:
            if name.startswith(".") or name == "README.md":
                continue
            src = os.path.join(root, name)
            dst_dir = os.path.join(args.work, rel) if rel != "." else args.work
            os.makedirs(dst_dir, exist_ok=True)
            dst = os.path.join(dst_dir, name)
            if os.path.splitext(name)[1].lower() in TEXT_EXTENSIONS:
                # Scripts are written in UTF-8 with LF line ends; the game reads Shift-JIS with CR LF.
                with open(src, encoding="utf-8") as f:
                    text = f.read()
                text = text.replace("\r\n", "\n").replace("\n", "\r\n")
                with open(dst, "wb") as f:
                    f.write(text.encode("cp932"))
            else:
                shutil.copyfile(src, dst)
    # Pictures that are generated rather than kept as files.
    generator = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_demo_images.py")
    if os.path.exists(generator):
        if subprocess.call([sys.executable, generator, os.path.join(args.work, "img")]) != 0:
            return 1
    # Music, rain, effects and voices, synthesised as Ogg Vorbis files.
    if args.sounds and subprocess.call([args.sounds, args.work]) != 0:
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    return subprocess.call([args.kestpack, "create", args.out, args.work, "--priority", "1", "--key", "0x5A"])


if __name__ == "__main__":
    sys.exit(main())
