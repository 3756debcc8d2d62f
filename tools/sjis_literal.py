#!/usr/bin/env python3
"""Prints a Shift-JIS (CP932) C string literal for the text given, for messages in the code.

    tools/sjis_literal.py "ファイルを開けない"
    -> "\x83\x74..." // ファイルを開けない
"""
import sys


def literal(text: str) -> str:
    out = []
    for b in text.encode("cp932"):
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    # Split after every escape that a following hex digit would otherwise extend.
    s = ""
    for i, piece in enumerate(out):
        if i > 0 and out[i - 1].startswith("\\x") and not piece.startswith("\\x") and piece in "0123456789abcdefABCDEF":
            s += '" "'
        s += piece
    return '"' + s + '"'


if __name__ == "__main__":
    for arg in sys.argv[1:]:
        print("%s // %s" % (literal(arg), arg))
