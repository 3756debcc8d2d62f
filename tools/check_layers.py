#!/usr/bin/env python3
"""Checks the include rules of the engine's folders.

Each engine folder may include only the folders below it in LAYERS; platform headers
(SDL2, GTK, FreeType, ...) appear only under platform/. The program itself (program/: the
start-up order, the main loop, the command line) is the top floor: it wires every subsystem
together, and nothing below includes it. Prints each broken rule and exits 1 when there is one.
"""
import pathlib
import re
import sys

# Bottom to top.
LAYERS = ["res", "gfx", "sound", "app", "stage", "spots", "text", "script", "screens", "program"]
# Headers of the libraries that only the platform seam may use.
PLATFORM_ONLY = re.compile(
    r"#include\s*<(SDL|gtk/|gdk/|glib|ft2build|freetype/|hb[.-]|harfbuzz/|fontconfig/|iconv|"
    r"vorbis/|ogg/|libav|libsw|unistd|fcntl|sys/|dirent|pthread|dlfcn|X11/|zlib|libdeflate|png)"
)
INCLUDE = re.compile(r'#include\s*"([a-z_]+)/([^"]+)"')


def main() -> int:
    top = pathlib.Path(__file__).resolve().parent.parent
    rank = {name: i for i, name in enumerate(LAYERS)}
    faults = []
    edges = {}
    for folder in LAYERS:
        for path in sorted((top / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            rel = f"{folder}/{path.name}"
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                if PLATFORM_ONLY.search(line):
                    faults.append(f"{rel}:{number}: platform header outside platform/: {line.strip()}")
                m = INCLUDE.search(line)
                if not m:
                    continue
                target_folder, target = m.group(1), f"{m.group(1)}/{m.group(2)}"
                if target_folder == folder or target_folder == "platform":
                    continue
                if target_folder not in rank:
                    continue
                edges.setdefault((folder, target_folder), f"{rel}:{number}")
                if rank[target_folder] > rank[folder]:
                    faults.append(f"{rel}:{number}: {folder}/ may not include {target} (a folder above it)")
    for fault in faults:
        print(fault)
    if faults:
        print("layer order, bottom to top: platform < " + " < ".join(LAYERS))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
