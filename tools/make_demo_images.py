#!/usr/bin/env python3
"""Generates the demo game's pictures as PNG files: backgrounds, a character, the message
window images, state icons, three-frame buttons and grey wipe masks.

Usage: make_demo_images.py OUTDIR
       make_demo_images.py --new-game-header HEADER

The second form draws the plain set that "kestrune --new" writes into a new game (every
system picture, a background, the speaker's faces and a map icon) and stores it as a C++
header.

Only the standard library is used (zlib and struct write the PNG files). Pictures are built
row by row from spans of one colour wherever possible, so the whole set takes well under
two seconds.
"""
import math
import os
import struct
import sys
import zlib

W, H = 800, 600


# --- PNG writing ----------------------------------------------------------------------------

def chunk(kind: bytes, data: bytes) -> bytes:
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


# When set, pictures are kept here by file name instead of being written.
SINK = None


def write_png(path: str, width: int, height: int, colour_type: int, rows, palette: bytes = b"") -> None:
    """rows: one bytes object per row in file order (grey, RGB, RGBA or palette index)."""
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[colour_type]
    raw = bytearray()
    for row in rows:
        if len(row) != width * channels:
            raise ValueError(f"{os.path.basename(path)}: row of {len(row)} bytes, expected {width * channels}")
        raw += b"\x00"
        raw += row
    if len(raw) != height * (width * channels + 1):
        raise ValueError(f"{os.path.basename(path)}: wrong number of rows")
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if colour_type == 3:
        data += chunk(b"PLTE", palette)
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 6))
    data += chunk(b"IEND", b"")
    if SINK is not None:
        SINK[os.path.basename(path)] = data
        return
    with open(path, "wb") as f:
        f.write(data)


# --- helpers ----------------------------------------------------------------------------------

def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def disc_span(cx, cy, r, y):
    """Left and right x (inclusive, exclusive) of a disc on row y, or None."""
    dy = y + 0.5 - cy
    if abs(dy) >= r:
        return None
    half = math.sqrt(r * r - dy * dy)
    return max(0, int(cx - half)), min(W, int(cx + half))


class Row:
    """A row of RGB pixels painted span by span."""

    def __init__(self, width, colour):
        self.px = bytearray(bytes(colour) * width)

    def span(self, x0, x1, colour):
        x0, x1 = max(0, x0), min(len(self.px) // 3, x1)
        if x1 > x0:
            self.px[x0 * 3:x1 * 3] = bytes(colour) * (x1 - x0)

    def bytes(self):
        return bytes(self.px)


# --- backgrounds -----------------------------------------------------------------------------

def sky():
    top, horizon = (70, 120, 200), (200, 225, 245)
    rows = []
    for y in range(H):
        t = min(1.0, y / 420)
        row = Row(W, lerp(top, horizon, t))
        s = disc_span(620, 130, 50, y)
        if s:
            row.span(s[0], s[1], (255, 244, 200))
        # Two soft cloud banks made of discs.
        for cx, cy, r in ((180, 160, 40), (230, 150, 55), (290, 165, 38), (470, 250, 30), (520, 240, 42)):
            c = disc_span(cx, cy, r, y)
            if c:
                row.span(c[0], c[1], (245, 248, 252))
        if y >= 470:
            # Hills.
            g = lerp((90, 150, 80), (50, 100, 50), (y - 470) / 130)
            hill = int(60 * math.sin(y / 30.0))
            row.span(0, 260 + hill, g)
            row.span(520 - hill, W, lerp(g, (40, 80, 40), 0.3))
        rows.append(row.bytes())
    return rows


def room():
    rows = []
    for y in range(H):
        if y < 430:
            row = Row(W, lerp((215, 200, 175), (185, 165, 140), y / 430))
            if 90 <= y < 300:
                # A window with a view of the sky and a cross bar.
                row.span(470, 700, lerp((150, 190, 235), (205, 225, 240), (y - 90) / 210))
                row.span(470, 480, (120, 90, 60))
                row.span(580, 590, (120, 90, 60))
                row.span(690, 700, (120, 90, 60))
                if 190 <= y < 200 or y < 100 or y >= 290:
                    row.span(470, 700, (120, 90, 60))
            if 120 <= y < 430:
                # A door.
                row.span(90, 230, (140, 100, 70))
                row.span(205, 215, (200, 170, 60) if 280 <= y < 295 else (140, 100, 70))
        else:
            row = Row(W, lerp((150, 110, 80), (110, 80, 55), (y - 430) / 170))
            if (y - 430) % 40 < 2:
                row.span(0, W, (95, 70, 50))
        if 430 <= y < 436:
            row.span(0, W, (90, 70, 55))
        rows.append(row.bytes())
    return rows


def street():
    buildings = [(0, 140, 260), (150, 300, 180), (310, 420, 300), (430, 600, 220), (610, 800, 150)]
    rows = []
    for y in range(H):
        row = Row(W, lerp((10, 12, 40), (40, 40, 80), y / 600))
        m = disc_span(690, 90, 32, y)
        if m:
            row.span(m[0], m[1], (240, 235, 200))
        for x0, x1, top in buildings:
            if y >= top:
                row.span(x0, x1, (25, 25, 38))
                # Lit windows on a grid.
                if (y - top) % 40 in range(12, 28) and y < 470:
                    for wx in range(x0 + 14, x1 - 24, 34):
                        lit = ((wx * 7 + (y - top) // 40 * 13) % 5) < 2
                        row.span(wx, wx + 16, (250, 220, 130) if lit else (40, 40, 60))
        if y >= 480:
            row.span(0, W, lerp((35, 35, 45), (20, 20, 28), (y - 480) / 120))
            if 535 <= y < 541:
                for x in range(20, W, 120):
                    row.span(x, x + 60, (200, 190, 120))
        rows.append(row.bytes())
    return rows


# --- a character with alpha -------------------------------------------------------------------

def character():
    cw, ch = 400, 600
    cx = cw / 2

    def half_width(y):
        """Half width of the silhouette on row y (0 outside)."""
        widths = []
        # Head.
        dy = (y - 120) / 80
        if abs(dy) < 1:
            widths.append(62 * math.sqrt(1 - dy * dy))
        # Neck.
        if 190 <= y < 240:
            widths.append(24)
        # Shoulders and body, widening into a skirt.
        if y >= 230:
            t = (y - 230) / 370
            shoulder = 95 * math.sqrt(min(1.0, (y - 230) / 40))
            widths.append(shoulder + 50 * t * t)
        return max(widths) if widths else 0

    rows = []
    edge = 3.0
    for y in range(ch):
        hw = half_width(y)
        px = bytearray(cw * 4)
        if hw > 0:
            if y < 200:
                colour = (235, 205, 180) if y > 80 else (70, 50, 40)  # hair above, face below
            elif y < 240:
                colour = (235, 205, 180)
            else:
                colour = lerp((180, 70, 90), (120, 40, 70), (y - 240) / 360)
            x0 = max(0, int(cx - hw - edge))
            x1 = min(cw, int(cx + hw + edge) + 1)
            for x in range(x0, x1):
                # Alpha falls off over a few pixels at the outline.
                d = hw - abs(x + 0.5 - cx)
                a = clamp((d / edge + 0.5) * 255)
                if a:
                    px[x * 4:x * 4 + 4] = bytes((colour[0], colour[1], colour[2], a))
        rows.append(bytes(px))
    return cw, ch, rows


# --- animated layers: face strips, a balloon, roofs in the rain, a night field ------------------

SKIN = (235, 205, 180)


def eye_strip():
    """Three 64 x 16 frames stacked: open, half closed, closed. Opaque, on the face's skin."""
    fw, fh = 64, 16
    rows = []
    for frame in range(3):
        for y in range(fh):
            px = bytearray(bytes(SKIN + (255,)) * fw)
            for cx in (14, 50):
                dy = (y + 0.5 - 8) / 6
                if frame == 0 and abs(dy) < 1:
                    half = int(6 * math.sqrt(1 - dy * dy))
                    fill_rgba(px, cx - half, cx + half, (50, 35, 40, 255))
                    if 4 <= y < 7:
                        fill_rgba(px, cx - 3, cx - 1, (255, 255, 255, 255))
                elif frame == 1 and 8 <= y < 12:
                    fill_rgba(px, cx - 6, cx + 6, (50, 35, 40, 255))
                elif frame == 2 and 10 <= y < 12:
                    fill_rgba(px, cx - 7, cx + 7, (70, 45, 40, 255))
            rows.append(bytes(px))
    return fw, fh * 3, rows


def mouth_strip():
    """Two 24 x 12 frames stacked: closed, open."""
    fw, fh = 24, 12
    rows = []
    for frame in range(2):
        for y in range(fh):
            px = bytearray(bytes(SKIN + (255,)) * fw)
            if frame == 0 and 5 <= y < 7:
                fill_rgba(px, 6, 18, (170, 80, 80, 255))
            elif frame == 1:
                dy = (y + 0.5 - 6) / 5
                if abs(dy) < 1:
                    half = int(6 * math.sqrt(1 - dy * dy))
                    fill_rgba(px, 12 - half, 12 + half, (120, 30, 40, 255))
            rows.append(bytes(px))
    return fw, fh * 2, rows


def balloon():
    bw, bh = 60, 110
    rows = []
    for y in range(bh):
        px = rgba_row(bw)
        s = disc_span(30, 32, 28, y)
        if s:
            fill_rgba(px, s[0], min(bw, s[1]), (220, 50, 60, 255))
            h = disc_span(20, 20, 7, y)
            if h:
                fill_rgba(px, h[0], h[1], (250, 160, 160, 255))
        elif y >= 60:
            x = 30 + int(3 * math.sin(y / 9))
            fill_rgba(px, x, x + 1, (90, 90, 90, 255))
        rows.append(bytes(px))
    return bw, bh, rows


def roofs():
    """The buildings of the street with the sky left clear, so rain splashes on their tops."""
    buildings = [(0, 140, 260), (150, 300, 180), (310, 420, 300), (430, 600, 220), (610, 800, 150)]
    rows = []
    for y in range(H):
        px = rgba_row(W)
        for x0, x1, top in buildings:
            if y >= top and y < 480:
                fill_rgba(px, x0, x1, (25, 25, 38, 255))
                if (y - top) % 40 in range(12, 28) and y < 470:
                    for wx in range(x0 + 14, x1 - 24, 34):
                        lit = ((wx * 7 + (y - top) // 40 * 13) % 5) < 2
                        fill_rgba(px, wx, wx + 16, (250, 220, 130, 255) if lit else (40, 40, 60, 255))
        rows.append(bytes(px))
    return rows


def night_field():
    """A dark sky over a line of round tree tops and a meadow: the fireflies' night."""
    rows = []
    for y in range(H):
        row = Row(W, lerp((4, 6, 22), (14, 24, 40), y / 600))
        for x0 in range(0, W, 90):
            s = disc_span(x0 + 45, 300 + (x0 * 37) % 23, 52, y)
            if s:
                row.span(s[0], s[1], (6, 14, 12))
        if y >= 330:
            row.span(0, W, lerp((8, 20, 14), (4, 12, 8), (y - 330) / 270))
        rows.append(row.bytes())
    return rows


# --- message window -----------------------------------------------------------------------

BOX_W, BOX_H = 750, 200


def rounded_span(y, w, h, r):
    """Inside columns of a w x h rectangle with corners of radius r on row y."""
    if y < r:
        dy = r - y - 0.5
    elif y >= h - r:
        dy = y - (h - r) + 0.5
    else:
        return 0, w
    inset = r - int(math.sqrt(max(0.0, r * r - dy * dy)))
    return inset, w - inset


def rgba_row(width):
    return bytearray(width * 4)


def fill_rgba(px, x0, x1, colour):
    x0, x1 = max(0, x0), min(len(px) // 4, x1)
    if x1 > x0:
        px[x0 * 4:x1 * 4] = bytes(colour) * (x1 - x0)


def msgbox_base():
    rows = []
    for y in range(BOX_H):
        px = rgba_row(BOX_W)
        x0, x1 = rounded_span(y, BOX_W, BOX_H, 16)
        fill_rgba(px, x0, x1, lerp((20, 30, 70, 170), (10, 15, 40, 200), y / BOX_H))
        rows.append(bytes(px))
    return rows


def msgbox_overlay(face_x):
    """A frame round the box. The face area at face_x (200 x 200) is left clear: the face
    pictures carry their own frame, so a line without a speaker shows no empty one."""
    line = (220, 230, 255, 255)
    rows = []
    for y in range(BOX_H):
        px = rgba_row(BOX_W)
        x0, x1 = rounded_span(y, BOX_W, BOX_H, 16)
        if y < 3 or y >= BOX_H - 3:
            fill_rgba(px, x0, x1, line)
        else:
            fill_rgba(px, x0, x0 + 3, line)
            fill_rgba(px, x1 - 3, x1, line)
        rows.append(bytes(px))
    return rows


def face_frame(rows):
    """Draws the frame of a face picture into its 200 x 200 RGBA rows, inset by 8 pixels."""
    colour = (180, 190, 230, 220)
    framed = []
    for y, row in enumerate(rows):
        px = bytearray(row)
        if 8 <= y < 192:
            if y < 10 or y >= 190:
                fill_rgba(px, 8, 192, colour)
            else:
                fill_rgba(px, 8, 10, colour)
                fill_rgba(px, 190, 192, colour)
        framed.append(bytes(px))
    return framed


def portrait(background, hair, eye, long_hair):
    """A speaker's 200 x 200 face for the message window: hair, face, eyes and a small mouth
    on a coloured ground, in its frame."""
    skin, mouth = (250, 222, 200, 255), (220, 110, 110, 255)
    rows = []
    for y in range(200):
        px = bytearray(bytes(background + (255,)) * 200)
        # Hair: a round crown, falling to the shoulders for long hair.
        s = disc_span(100, 95, 90 if long_hair else 72, y)
        if s and (long_hair or y < 95):
            fill_rgba(px, s[0], s[1], hair + (255,))
        if not long_hair and 60 <= y < 95:
            fill_rgba(px, 28, 172, hair + (255,))
        # The face below the fringe.
        f = disc_span(100, 110, 62, y)
        if f and y >= 70:
            fill_rgba(px, f[0], f[1], skin)
        for ex in (72, 128):
            e = disc_span(ex, 118, 9, y)
            if e:
                fill_rgba(px, e[0], e[1], eye + (255,))
            h = disc_span(ex + 3, 114, 3, y)
            if h:
                fill_rgba(px, h[0], h[1], (255, 255, 255, 255))
        if 145 <= y < 148:
            fill_rgba(px, 90, 111, mouth)
        rows.append(bytes(px))
    return face_frame(rows)


def state_icon(double):
    """A rounded tag with one (auto) or two (skip) play triangles."""
    iw, ih = 120, 32
    rows = []
    for y in range(ih):
        px = rgba_row(iw)
        x0, x1 = rounded_span(y, iw, ih, 8)
        fill_rgba(px, x0, x1, (30, 40, 90, 200))
        # Triangles pointing right, 16 pixels high, centred vertically.
        ty = y - 8
        if 0 <= ty < 16:
            reach = 8 - abs(ty + 0.5 - 8)
            for start in ((44, 62) if double else (52,)):
                fill_rgba(px, start, start + int(reach * 1.6) + 1, (255, 255, 255, 255))
        rows.append(bytes(px))
    return iw, ih, rows


# --- buttons ------------------------------------------------------------------------------------

def button_strip(base):
    """Three 200 x 60 frames side by side: normal, highlighted, pressed."""
    fw, fh = 200, 60
    frames = (base, lerp(base, (255, 255, 255), 0.35), lerp(base, (0, 0, 0), 0.3))
    rows = []
    for y in range(fh):
        px = rgba_row(fw * 3)
        x0, x1 = rounded_span(y, fw, fh, 12)
        for i, colour in enumerate(frames):
            shade = lerp(colour, lerp(colour, (0, 0, 0), 0.25), y / fh)
            fill_rgba(px, i * fw + x0, i * fw + x1, shade + (235,))
            if y < 2 or y >= fh - 2:
                fill_rgba(px, i * fw + x0, i * fw + x1, (255, 255, 255, 255))
            else:
                fill_rgba(px, i * fw + x0, i * fw + x0 + 2, (255, 255, 255, 255))
                fill_rgba(px, i * fw + x1 - 2, i * fw + x1, (255, 255, 255, 255))
        rows.append(bytes(px))
    return fw * 3, fh, rows


# --- system screens -----------------------------------------------------------------------------

def plate(w, h, colour, border=None, radius=0):
    """A w x h RGBA rectangle of one colour, with rounded corners and a one-pixel border."""
    rows = []
    for y in range(h):
        px = rgba_row(w)
        x0, x1 = rounded_span(y, w, h, radius) if radius else (0, w)
        fill_rgba(px, x0, x1, colour)
        if border:
            if y == 0 or y == h - 1:
                fill_rgba(px, x0, x1, border)
            else:
                fill_rgba(px, x0, x0 + 1, border)
                fill_rgba(px, x1 - 1, x1, border)
        rows.append(bytes(px))
    return rows


def spot_frames(w, fh, colour):
    """Three frames of w x fh stacked top to bottom: normal, hovered, pressed. The normal frame
    is faint but not clear, so the whole row answers to the pointer."""
    rows = []
    for alpha, shade in ((40, colour), (150, lerp(colour, (255, 255, 255), 0.3)), (200, lerp(colour, (0, 0, 0), 0.3))):
        rows += plate(w, fh, shade + (alpha,), border=(255, 255, 255, 120))
    return rows


def arrow_frames(w, fh, up, colour):
    """Three frames of a triangle pointing up or down on a plate."""
    rows = []
    for shade in (colour, lerp(colour, (255, 255, 255), 0.4), lerp(colour, (0, 0, 0), 0.3)):
        for y in range(fh):
            px = rgba_row(w)
            fill_rgba(px, 0, w, shade + (220,))
            t = (y + 0.5) / fh if up else 1.0 - (y + 0.5) / fh
            half = int(t * (w // 2 - 3))
            if 2 <= y < fh - 2:
                fill_rgba(px, w // 2 - half, w // 2 + half, (255, 255, 255, 255))
            rows.append(bytes(px))
    return rows


def system_screens(path):
    # The backlog: a frame over the darkened scene, five rows, a bar with its handle and arrows.
    blue = (40, 60, 120)
    write_png(path("sys_log_top.png"), 440, 24, 6, plate(440, 24, (30, 45, 100, 220), (220, 230, 255, 255)))
    write_png(path("sys_log_bottom.png"), 440, 24, 6, plate(440, 24, (30, 45, 100, 220), (220, 230, 255, 255)))
    write_png(path("sys_log_bar.png"), 20, 428, 6, plate(20, 428, (20, 30, 60, 200), (200, 210, 240, 255)))
    write_png(path("sys_log_handle.png"), 20, 50, 6, plate(20, 50, (200, 210, 250, 255), radius=4))
    write_png(path("sys_log_item.png"), 440, 240, 6, spot_frames(440, 80, blue))
    write_png(path("sys_log_icon_up.png"), 20, 60, 6, arrow_frames(20, 20, True, blue))
    write_png(path("sys_log_icon_down.png"), 20, 60, 6, arrow_frames(20, 20, False, blue))
    # The save and load screens: the same layout, green for saving and red for loading.
    for mode, colour in (("save", (40, 110, 80)), ("load", (120, 50, 60))):
        def name(part):
            return path("sys_%s_%s.png" % (mode, part))

        dark = lerp(colour, (0, 0, 0), 0.6)
        rows = [bytes(lerp(dark, (0, 0, 0), y / H)) * W for y in range(H)]
        write_png(name("base"), W, H, 2, rows)
        for part, h in (("quick_t", 20), ("normal_t", 20)):
            write_png(name(part), 585, h, 6, plate(585, h, colour + (230,), (230, 240, 255, 255)))
        for part in ("quick_b", "normal_b"):
            write_png(name(part), 585, 8, 6, plate(585, 8, colour + (230,), (230, 240, 255, 255)))
        write_png(name("bar"), 20, 280, 6, plate(20, 280, dark + (220,), (200, 210, 240, 255)))
        write_png(name("handle"), 20, 30, 6, plate(20, 30, (220, 230, 250, 255), radius=4))
        write_png(name("normal_sel"), 585, 78, 6, spot_frames(585, 26, colour))
        write_png(name("quick_sel"), 585, 78, 6, spot_frames(585, 26, colour))
        write_png(name("icon_up"), 20, 36, 6, arrow_frames(20, 12, True, colour))
        write_png(name("icon_down"), 20, 36, 6, arrow_frames(20, 12, False, colour))


# --- wipe masks ---------------------------------------------------------------------------------

def mask_left_right():
    row = bytes(x * 255 // (W - 1) for x in range(W))
    return [row] * H


def mask_radial():
    # The level grows with the distance from the centre; the right half mirrors the left.
    max_d = math.hypot(W / 2, H / 2)
    dx2 = [(x + 0.5 - W / 2) ** 2 for x in range(W // 2)]
    rows = []
    for y in range(H):
        dy2 = (y + 0.5 - H / 2) ** 2
        left = bytes(int(math.sqrt(d + dy2) * 255 / max_d) for d in dx2)
        rows.append(left + left[::-1])
    return rows


def mask_blinds():
    # Twelve horizontal slats, each a ramp from top to bottom.
    slat = H // 12
    return [bytes([(y % slat) * 255 // (slat - 1)]) * W for y in range(H)]


def palette_picture():
    """A sunset in 64 colours, stored as a palette picture."""
    palette = bytearray()
    for i in range(64):
        palette += bytes(lerp((250, 170, 80), (60, 30, 90), i / 63))
    rows = []
    for y in range(H):
        level = min(63, y * 64 // H)
        row = bytearray([level]) * W
        s = disc_span(400, 420, 90, y)
        if s and y < 440:
            row[s[0]:s[1]] = bytes([0]) * (s[1] - s[0])
        rows.append(bytes(row))
    return rows, bytes(palette)


# --- choices, map and quiz ---------------------------------------------------------------------

def plate_frames(width, frame_h, colours, radius=8):
    """Rounded plates stacked vertically, one colour (RGBA) per frame."""
    rows = []
    for colour in colours:
        for y in range(frame_h):
            px = rgba_row(width)
            x0, x1 = rounded_span(y, width, frame_h, radius)
            fill_rgba(px, x0, x1, colour)
            # A lighter rim along the top and bottom.
            if y < 2 or y >= frame_h - 2:
                fill_rgba(px, x0, x1, lerp(colour[:3], (255, 255, 255), 0.5) + (255,))
            rows.append(bytes(px))
    return rows


def disc_frames(side, colours, ring=None):
    """Discs of one colour per frame; an optional ring colour round the edge."""
    rows = []
    r = side / 2 - 1
    for colour in colours:
        for y in range(side):
            px = rgba_row(side)
            s = disc_span(side / 2, side / 2, r, y)
            if s:
                fill_rgba(px, s[0], s[1], ring or colour)
                inner = disc_span(side / 2, side / 2, r - 4, y)
                if inner:
                    fill_rgba(px, inner[0], inner[1], colour)
            rows.append(bytes(px))
    return rows


def face(mood):
    """A simple 200 x 200 face: 1 asking, 2 pleased, 3 delighted, 4 sorry."""
    skin, dark = (250, 220, 190, 255), (60, 40, 40, 255)
    rows = []
    for y in range(200):
        px = rgba_row(200)
        s = disc_span(100, 100, 80, y)
        if s:
            fill_rgba(px, s[0], s[1], skin)
        for ex in (70, 130):
            e = disc_span(ex, 85, 8 if mood != 3 else 4, y)
            if e:
                fill_rgba(px, e[0], e[1], dark)
        # The mouth: a bar whose ends rise for a smile and fall when sorry.
        for x in range(70, 131):
            curve = ((x - 100) / 30.0) ** 2 * {1: 0, 2: -8, 3: -14, 4: 10}[mood]
            my = int(135 + curve)
            if my <= y < my + (6 if mood == 3 else 4):
                fill_rgba(px, x, x + 1, dark)
        rows.append(bytes(px))
    return face_frame(rows)


def write_choice_pictures(path):
    write_png(path("sys_select_item.png"), 440, 90, 6,
              plate_frames(440, 30, [(40, 60, 120, 220), (70, 110, 200, 235), (30, 40, 90, 240)]))
    write_png(path("sys_select_top.png"), 440, 8, 6, plate_frames(440, 8, [(200, 210, 240, 255)], 3))
    write_png(path("sys_select_bottom.png"), 440, 8, 6, plate_frames(440, 8, [(200, 210, 240, 255)], 3))


def write_map_pictures(path):
    # Map icons: normal, hovered, pressed, unavailable.
    write_png(path("map_icon.png"), 48, 192, 6,
              disc_frames(48, [(220, 80, 60, 255), (250, 150, 70, 255), (160, 50, 40, 255), (120, 120, 120, 255)],
                          ring=(255, 255, 255, 255)))
    write_png(path("map_cap_open.png"), 120, 24, 6, plate_frames(120, 24, [(40, 150, 80, 230)]))
    write_png(path("map_cap_closed.png"), 120, 24, 6, plate_frames(120, 24, [(110, 110, 110, 230)]))


# A 5 x 7 pixel font for the map's captions, the letters the demo's place names use.
FONT = {
    "A": (".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "C": (".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."),
    "D": ("####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."),
    "E": ("#####", "#....", "#....", "####.", "#....", "#....", "#####"),
    "H": ("#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"),
    "K": ("#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"),
    "L": ("#....", "#....", "#....", "#....", "#....", "#....", "#####"),
    "O": (".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."),
    "P": ("####.", "#...#", "#...#", "####.", "#....", "#....", "#...."),
    "R": ("####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"),
    "S": (".####", "#....", "#....", ".###.", "....#", "....#", "####."),
    " ": (".....",) * 7,
}


def caption(text, colour, strike=False):
    """A 120 x 24 caption plate with text in white letters twice the font's size, centred;
    struck through for a place that is closed."""
    rows = plate_frames(120, 24, [colour])
    grid = [bytearray(r) for r in rows]
    scale, advance = 2, 12
    x0 = (120 - (len(text) * advance - 2)) // 2
    y0 = (24 - 7 * scale) // 2
    for i, ch in enumerate(text):
        for gy, line in enumerate(FONT[ch]):
            for gx, bit in enumerate(line):
                if bit != "#":
                    continue
                for dy in range(scale):
                    fill_rgba(grid[y0 + gy * scale + dy], x0 + i * advance + gx * scale,
                              x0 + i * advance + gx * scale + scale, (255, 255, 255, 255))
    if strike:
        for y in (11, 12):
            fill_rgba(grid[y], x0 - 4, x0 + len(text) * advance + 2, (60, 60, 60, 255))
    return [bytes(r) for r in grid]


def place_icon(colour, symbol):
    """A 48 x 48 round icon in four frames (normal, under the pointer, pressed, closed), each
    with a white symbol of its place: a tree, a shopping bag or a school house."""
    shades = (colour, lerp(colour, (255, 255, 255), 0.35), lerp(colour, (0, 0, 0), 0.3), (120, 120, 120))
    rows = disc_frames(48, [c + (255,) for c in shades], ring=(255, 255, 255, 255))
    grid = [bytearray(r) for r in rows]
    white = (255, 255, 255, 255)
    for frame in range(4):
        top = frame * 48
        for y in range(48):
            px = grid[top + y]
            if symbol == "tree":
                s = disc_span(24, 19, 9, y)
                if s:
                    fill_rgba(px, s[0], s[1], white)
                if 26 <= y < 36:
                    fill_rgba(px, 22, 26, white)
            elif symbol == "bag":
                if 20 <= y < 35:
                    fill_rgba(px, 15, 33, white)
                h = disc_span(24, 20, 6, y)
                if h and y < 20:
                    fill_rgba(px, h[0], h[0] + 2, white)
                    fill_rgba(px, h[1] - 2, h[1], white)
            elif symbol == "house":
                if 12 <= y < 24:
                    reach = (y - 12) + 2
                    fill_rgba(px, 24 - reach, 24 + reach, white)
                if 24 <= y < 36:
                    fill_rgba(px, 15, 33, white)
                    if y >= 29:
                        fill_rgba(px, 22, 26, shades[frame] + (255,))
    return [bytes(r) for r in grid]


def write_demo_map_pictures(path):
    """The demo town: an icon of its own for each place, and captions that name it."""
    for name, colour, symbol in (("park", (60, 150, 70), "tree"), ("shop", (220, 120, 50), "bag"),
                                 ("school", (60, 90, 190), "house")):
        write_png(path("map_icon_%s.png" % name), 48, 192, 6, place_icon(colour, symbol))
        write_png(path("map_cap_%s.png" % name), 120, 24, 6, caption(name.upper(), (40, 150, 80, 230)))
        write_png(path("map_cap_%s_closed.png" % name), 120, 24, 6,
                  caption(name.upper(), (110, 110, 110, 230), strike=True))


def write_quiz_pictures(path):
    # Quiz: the gauge, the question box, the answer buttons and the marks.
    # The gauge is a bar across the middle of its 110 rows.
    clear = [bytes(740 * 4)]
    write_png(path("quiz_gage_0.png"), 740, 110, 6,
              clear * 40 + plate_frames(740, 30, [(20, 20, 40, 220)], 12) + clear * 40)
    write_png(path("quiz_gage_1.png"), 740, 110, 6,
              clear * 44 + plate_frames(740, 22, [(230, 190, 60, 255)], 9) + clear * 44)
    write_png(path("sys_qbox.png"), 700, 250, 6, plate_frames(700, 250, [(10, 20, 60, 200)], 16))
    write_png(path("sys_qsel_item.png"), 550, 120, 6,
              plate_frames(550, 40, [(40, 60, 120, 220), (70, 110, 200, 235), (30, 40, 90, 240)]))
    write_png(path("quiz_icon_ans.png"), 40, 40, 6, disc_frames(40, [(0, 0, 0, 0)], ring=(240, 60, 60, 255)))
    write_png(path("quiz_icon_sel.png"), 40, 40, 6, disc_frames(40, [(60, 200, 240, 255)]))


def write_window_pictures(path):
    write_png(path("sys_msgbox_base.png"), BOX_W, BOX_H, 6, msgbox_base())
    write_png(path("sys_msgbox_01.png"), BOX_W, BOX_H, 6, msgbox_overlay(0))
    write_png(path("sys_msgbox_02.png"), BOX_W, BOX_H, 6, msgbox_overlay(550))
    for name, double in (("sys_state_auto.png", False), ("sys_state_skip.png", True)):
        iw, ih, rows = state_icon(double)
        write_png(path(name), iw, ih, 6, rows)

def write_system_pictures(path):
    """Every picture the program itself draws with: the message window, the choice list, the
    backlog, the save and load screens and the quiz."""
    write_window_pictures(path)
    write_choice_pictures(path)
    write_quiz_pictures(path)
    system_screens(path)


def new_game_header(out: str) -> int:
    """The plain set of a new game as a C++ header: file name, bytes and size of each."""
    global SINK
    SINK = {}

    def path(name):
        return name

    write_system_pictures(path)
    # The background is numbered so that the quiz can use it too; the speaker's face, with
    # the quiz's four moods of it; and the map's icon and captions.
    write_png(path("bg_01.png"), W, H, 2, sky())
    write_png(path("face_mika.png"), 200, 200, 6, face(2))
    for mood in (1, 2, 3, 4):
        write_png(path("face_mika_%d.png" % mood), 200, 200, 6, face(mood))
    write_map_pictures(path)
    pictures, SINK = SINK, None
    with open(out, "w") as f:
        f.write("// Generated by tools/make_demo_images.py: the pictures \"kestrune --new\" writes.\n")
        f.write("#pragma once\n\n#include <cstddef>\n\nnamespace mNewGamePictures\n{\n")
        names = sorted(pictures)
        for i, name in enumerate(names):
            data = pictures[name]
            f.write("constexpr unsigned char kPicture%d[%d] = {\n" % (i, len(data)))
            for at in range(0, len(data), 20):
                f.write("    " + ",".join("%d" % b for b in data[at:at + 20]) + ",\n")
            f.write("};\n")
        f.write("struct sPicture\n{\n    const char* name;\n    const unsigned char* bytes;\n    size_t size;\n};\n")
        f.write("constexpr sPicture kPictures[] = {\n")
        for i, name in enumerate(names):
            f.write('    {"%s", kPicture%d, sizeof kPicture%d},\n' % (name, i, i))
        f.write("};\n} // namespace mNewGamePictures\n")
    return 0


def main() -> int:
    if len(sys.argv) == 3 and sys.argv[1] == "--new-game-header":
        return new_game_header(sys.argv[2])
    if len(sys.argv) != 2:
        print("usage: make_demo_images.py OUTDIR | --new-game-header HEADER", file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def path(name):
        return os.path.join(out, name)

    write_png(path("bg_sky.png"), W, H, 2, sky())
    write_png(path("bg_room.png"), W, H, 2, room())
    write_png(path("bg_street.png"), W, H, 2, street())
    write_png(path("bg_01.png"), W, H, 2, room())
    rows, palette = palette_picture()
    write_png(path("bg_sunset.png"), W, H, 3, rows, palette)

    cw, ch, rows = character()
    write_png(path("ch_girl.png"), cw, ch, 6, rows)

    ew, eh, rows = eye_strip()
    write_png(path("ch_girl_eyes.png"), ew, eh, 6, rows)
    mw, mh, rows = mouth_strip()
    write_png(path("ch_girl_mouth.png"), mw, mh, 6, rows)
    bw, bh, rows = balloon()
    write_png(path("balloon.png"), bw, bh, 6, rows)
    write_png(path("roofs.png"), W, H, 6, roofs())
    write_png(path("bg_night_field.png"), W, H, 2, night_field())

    for name, colour in (("btn_start.png", (60, 90, 170)), ("btn_load.png", (60, 140, 110)),
                         ("btn_quit.png", (160, 70, 70))):
        bw, bh, rows = button_strip(colour)
        write_png(path(name), bw, bh, 6, rows)

    write_png(path("mask_wipe_lr.png"), W, H, 0, mask_left_right())
    write_png(path("mask_radial.png"), W, H, 0, mask_radial())
    write_png(path("mask_blinds.png"), W, H, 0, mask_blinds())
    write_system_pictures(path)
    write_demo_map_pictures(path)
    for mood in (1, 2, 3, 4):
        write_png(path("face_aoi_%d.png" % mood), 200, 200, 6, face(mood))
    # The speakers' faces in the message window.
    write_png(path("face_aoi.png"), 200, 200, 6, portrait((200, 220, 240), (60, 50, 90), (60, 90, 200), True))
    write_png(path("face_ren.png"), 200, 200, 6, portrait((230, 235, 200), (120, 80, 50), (40, 130, 70), False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
