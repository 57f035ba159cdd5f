#!/usr/bin/env python3
"""Draws Tollgate's images for the resource script: the program icon (icon 128, a traffic gauge),
the filter list's state images (bitmap 130) and the tool bar's images with their disabled look
(bitmaps 128 and 129); resources/CMakeLists.txt runs it at build time.

Shapes are described in continuous coordinates and sampled several times per pixel, which gives
anti-aliased edges without any imaging library. The icon keeps the coverage as alpha (32-bit with
an AND mask for displays without alpha); the state bitmap is composed on white and stored with a
palette of the colours it uses, white exactly white, because the filter list masks white out. The
tool bar bitmaps are 24-bit with magenta where the button shows through: pixels less than half
covered become magenta, the rest are composed on a light button grey.
"""

import argparse
import math
import os
import struct
import sys

ICON_SIZES = (16, 32, 48)
STATE_IMAGE = 16  # one state image is 16 x 16; the bitmap holds three side by side
WHITE = (255, 255, 255)
TOOL_IMAGE = 32  # one tool bar image is 32 x 32; the bitmaps hold eight side by side
TOOL_IMAGES = 8
MAGENTA = (255, 0, 255)  # the tool bar's mask colour
BUTTON_FACE = (236, 236, 236)


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


# Signed distances: negative inside, in the units of the caller's coordinates.

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def convex_polygon(points):
    """Points in clockwise order on the screen (y down); the distance is exact along the edges,
    which is all that filling and outlining need."""
    edges = []
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        length = math.hypot(x1 - x0, y1 - y0)
        edges.append((x0, y0, (y1 - y0) / length, (x0 - x1) / length))
    return lambda x, y: max((x - x0) * nx + (y - y0) * ny for x0, y0, nx, ny in edges)


def rounded_rect(left, top, right, bottom, radius):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return distance


def tapered_segment(ax, ay, bx, by, ra, rb):
    """A stroke from a to b whose half width goes from ra to rb (a needle)."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def distance(x, y):
        h = min(max(((x - ax) * dx + (y - ay) * dy) / length2, 0.0), 1.0)
        return math.hypot(x - ax - dx * h, y - ay - dy * h) - (ra + (rb - ra) * h)

    return distance


def arc_band(cx, cy, radius, half_width, start, end):
    """A band along a circle from angle start to angle end (degrees, counter-clockwise as seen on
    the screen, 0 pointing right), with square ends."""

    def distance(x, y):
        across = abs(math.hypot(x - cx, y - cy) - radius) - half_width
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        inside = (angle - start) % 360 <= (end - start) % 360
        return across if inside else max(across, 0.5)

    return distance


def outline(shape, width):
    """The inner rim of a shape, width thick."""
    return lambda x, y: max(shape(x, y), -shape(x, y) - width)


def union(*shapes):
    return lambda x, y: min(shape(x, y) for shape in shapes)


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def polygon(points):
    """A convex polygon from its corners in any order."""
    cx = sum(x for x, _ in points) / len(points)
    cy = sum(y for _, y in points) / len(points)
    return convex_polygon(sorted(points, key=lambda p: math.atan2(p[1] - cy, p[0] - cx)))


def render(width, height, layers, background=None, samples=8):
    """Paints layers of (shape, colour) in order, colour a constant or a function of the point;
    returns rows of (r, g, b, a) with straight alpha 0..1, colour channels 0..255."""
    offsets = [(i + 0.5) / samples for i in range(samples)]
    weight = 1.0 / (samples * samples)
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            red = green = blue = alpha = 0.0
            for oy in offsets:
                for ox in offsets:
                    x, y = px + ox, py + oy
                    colour, cover = background or (0, 0, 0), 1.0 if background else 0.0
                    for shape, paint in layers:
                        if shape(x, y) < 0:
                            colour = paint(x, y) if callable(paint) else paint
                            cover = 1.0
                    red += colour[0] * cover
                    green += colour[1] * cover
                    blue += colour[2] * cover
                    alpha += cover
            if alpha:
                row.append((red / alpha, green / alpha, blue / alpha, alpha * weight))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


# The program icon: a round gauge with a green-to-red scale and its needle in the busy part.

DIAL_TOP = hex_colour("#3d72ad")
DIAL_BOTTOM = hex_colour("#1b3a60")
DIAL_RIM = hex_colour("#10253f")
SCALE_STOPS = (hex_colour("#3fb950"), hex_colour("#f2c935"), hex_colour("#e5534b"))
SCALE_START, SCALE_END = -35.0, 215.0  # the scale runs over the top, low values on the left
NEEDLE_ANGLE = 48.0
NEEDLE = hex_colour("#ffffff")
HUB_DOT = hex_colour("#1b3a60")


def scale_colour(cx, cy):
    def paint(x, y):
        angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
        if angle > 270:
            angle -= 360
        t = min(max((SCALE_END - angle) / (SCALE_END - SCALE_START), 0.0), 1.0)
        if t < 0.5:
            return mix(SCALE_STOPS[0], SCALE_STOPS[1], t * 2)
        return mix(SCALE_STOPS[1], SCALE_STOPS[2], t * 2 - 1)

    return paint


def icon_layers(size):
    # Strokes grow in relation at small sizes so that each stays at least about a pixel wide.
    def length(fraction, minimum_pixels):
        return max(fraction * size, minimum_pixels)

    c = size / 2
    dial = circle(c, c, c - 0.3)
    rim = outline(dial, length(0.04, 1.0))
    band_radius = size * 0.31
    band = arc_band(c, c, band_radius, length(0.07, 1.05), SCALE_START, SCALE_END)
    angle = math.radians(NEEDLE_ANGLE)
    tip = size * 0.36
    needle = tapered_segment(c, c, c + tip * math.cos(angle), c - tip * math.sin(angle),
                             length(0.065, 1.1), length(0.02, 0.45))
    hub = circle(c, c, length(0.1, 1.6))
    layers = [
        (dial, lambda x, y: mix(DIAL_TOP, DIAL_BOTTOM, y / size)),
        (rim, DIAL_RIM),
        (band, scale_colour(c, c)),
        (needle, NEEDLE),
        (hub, NEEDLE),
    ]
    if size >= 32:
        layers.append((circle(c, c, size * 0.035), HUB_DOT))
    return layers


# The filter list's state images: running, paused, error.

RUNNING_TOP = hex_colour("#4cc36b")
RUNNING_BOTTOM = hex_colour("#23913f")
RUNNING_EDGE = hex_colour("#17692c")
STOP_FILL = hex_colour("#db3a3f")
STOP_EDGE = hex_colour("#a3151d")


def state_layers():
    s = STATE_IMAGE
    running = convex_polygon([(4.0, 2.0), (14.0, 8.0), (4.0, 14.0)])
    # Straight edges lie on pixel boundaries, so they stay sharp.
    paused_bars = [rounded_rect(s + 4.0, 3.0, s + 7.0, 13.0, 0.6),
                   rounded_rect(s + 9.0, 3.0, s + 12.0, 13.0, 0.6)]
    cx, arm = 2 * s + 8, 2.8
    error = circle(cx, 8, 7.0)
    cross = [tapered_segment(cx - arm, 8 - arm, cx + arm, 8 + arm, 1.0, 1.0),
             tapered_segment(cx - arm, 8 + arm, cx + arm, 8 - arm, 1.0, 1.0)]
    layers = [
        (running, lambda x, y: mix(RUNNING_TOP, RUNNING_BOTTOM, (y - 2) / 12)),
        (outline(running, 1.0), RUNNING_EDGE),
    ]
    for bar in paused_bars:
        layers += [(bar, STOP_FILL), (outline(bar, 0.9), STOP_EDGE)]
    layers += [(error, STOP_FILL), (outline(error, 0.9), STOP_EDGE)]
    layers += [(arm, WHITE) for arm in cross]
    return layers


# The tool bar's images, in button order: Resume, Suspend, Add, Remove, Edit, Options, Help; the
# eighth place stays empty.

GREEN_TOP = hex_colour("#4cc36b")
GREEN_BOTTOM = hex_colour("#1f8a3a")
GREEN_EDGE = hex_colour("#14602a")
AMBER = hex_colour("#f0a030")
AMBER_EDGE = hex_colour("#a86412")
RED_TOP = hex_colour("#ee5a5f")
RED_BOTTOM = hex_colour("#c02a30")
RED_EDGE = hex_colour("#861219")
PENCIL_BODY = hex_colour("#f2c935")
PENCIL_EDGE = hex_colour("#6b5310")
PENCIL_WOOD = hex_colour("#f3d9a8")
PENCIL_LEAD = hex_colour("#3a3a3a")
PENCIL_ERASER = hex_colour("#e58fa0")
GEAR_TOP = hex_colour("#9aa7ba")
GEAR_BOTTOM = hex_colour("#5d6b80")
GEAR_EDGE = hex_colour("#39434f")
HELP_TOP = hex_colour("#4d8ad0")
HELP_BOTTOM = hex_colour("#1f4f8a")
HELP_EDGE = hex_colour("#163a66")


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, min(max((y - y0) / (y1 - y0), 0.0), 1.0))


def filled(shape, paint, edge, width=1.0):
    return [(shape, paint), (outline(shape, width), edge)]


def resume_image():
    play = polygon([(9.0, 5.0), (27.0, 16.0), (9.0, 27.0)])
    return filled(play, vertical(GREEN_TOP, GREEN_BOTTOM, 5, 27), GREEN_EDGE)


def suspend_image():
    layers = []
    for left in (8.0, 19.0):
        bar = rounded_rect(left, 6.0, left + 6.0, 26.0, 1.2)
        layers += filled(bar, AMBER, AMBER_EDGE)
    return layers


def add_image():
    plus = union(rounded_rect(5.0, 12.5, 27.0, 19.5, 1.5), rounded_rect(12.5, 5.0, 19.5, 27.0, 1.5))
    return filled(plus, vertical(GREEN_TOP, GREEN_BOTTOM, 5, 27), GREEN_EDGE)


def remove_image():
    cross = union(tapered_segment(8.5, 8.5, 23.5, 23.5, 3.6, 3.6),
                  tapered_segment(8.5, 23.5, 23.5, 8.5, 3.6, 3.6))
    return filled(cross, vertical(RED_TOP, RED_BOTTOM, 5, 27), RED_EDGE)


def edit_image():
    # A pencil from its point at the lower left to its eraser at the upper right.
    tip_x, tip_y, end_x, end_y = 5.0, 27.0, 26.5, 5.5
    length = math.hypot(end_x - tip_x, end_y - tip_y)
    ux, uy = (end_x - tip_x) / length, (end_y - tip_y) / length
    nx, ny = -uy, ux
    half = 3.8

    def at(t, side=0.0):
        return (tip_x + ux * t * length + nx * side, tip_y + uy * t * length + ny * side)

    def piece(t0, t1):
        return polygon([at(t0, half), at(t0, -half), at(t1, -half), at(t1, half)])

    cone = polygon([at(0.0), at(0.27, half), at(0.27, -half)])
    lead = polygon([at(0.0), at(0.1, half * 0.37), at(0.1, -half * 0.37)])
    body = piece(0.27, 0.82)
    eraser = piece(0.82, 1.0)
    whole = union(cone, body, eraser)
    return [(cone, PENCIL_WOOD), (lead, PENCIL_LEAD), (body, PENCIL_BODY),
            (eraser, PENCIL_ERASER), (outline(whole, 1.0), PENCIL_EDGE),
            (outline(piece(0.27, 0.82), 0.8), PENCIL_EDGE)]


def options_image():
    c = 16.0
    teeth = []
    for k in range(8):
        angle = math.radians(k * 45.0 + 22.5)
        ux, uy = math.cos(angle), math.sin(angle)
        nx, ny = -uy, ux
        inner, outer, half = 8.0, 14.0, 2.6
        teeth.append(polygon([(c + ux * r + nx * s, c + uy * r + ny * s)
                              for r in (inner, outer) for s in (half, -half)]))
    gear = subtract(union(circle(c, c, 10.5), *teeth), circle(c, c, 4.2))
    return filled(gear, vertical(GEAR_TOP, GEAR_BOTTOM, 2, 30), GEAR_EDGE)


def help_image():
    c = 16.0
    disc = circle(c, c, 14.0)
    hook_y, hook_r = 12.5, 4.6
    end_angle = math.radians(-45.0)
    end = (c + hook_r * math.cos(end_angle), hook_y - hook_r * math.sin(end_angle))
    mark = union(arc_band(c, hook_y, hook_r, 1.7, -45.0, 200.0),
                 tapered_segment(end[0], end[1], c, 18.6, 1.7, 1.7),
                 tapered_segment(c, 18.6, c, 20.2, 1.7, 1.7),
                 circle(c, 24.6, 2.0))
    return filled(disc, vertical(HELP_TOP, HELP_BOTTOM, 2, 30), HELP_EDGE) + [(mark, WHITE)]


TOOL_IMAGE_LAYERS = (resume_image, suspend_image, add_image, remove_image, edit_image,
                     options_image, help_image)


def tool_rows():
    """The eight images side by side, each drawn in its own 32 x 32 cell."""
    empty = [[(0.0, 0.0, 0.0, 0.0)] * TOOL_IMAGE for _ in range(TOOL_IMAGE)]
    cells = [render(TOOL_IMAGE, TOOL_IMAGE, image(), samples=6) for image in TOOL_IMAGE_LAYERS]
    cells += [empty] * (TOOL_IMAGES - len(cells))
    return [sum((cell[y] for cell in cells), []) for y in range(TOOL_IMAGE)]


def on_button(rows):
    """Rows for a masked tool bar bitmap: magenta where less than half covered, else the colour
    composed on the button grey."""
    return [[MAGENTA if a < 0.5 else tuple(round(c) for c in mix(BUTTON_FACE, (r, g, b), a))
             for r, g, b, a in row] for row in rows]


def greyed(rows):
    """The disabled look: each colour's brightness, lightened into pale greys; magenta stays."""
    result = []
    for row in rows:
        line = []
        for colour in row:
            if colour == MAGENTA:
                line.append(MAGENTA)
                continue
            r, g, b = colour
            grey = round(120 + 0.48 * (0.3 * r + 0.59 * g + 0.11 * b))
            line.append((grey, grey, grey))
        result.append(line)
    return result


# File formats.

def bgra_rows_bottom_up(rows):
    data = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            data += bytes((round(b), round(g), round(r), round(a * 255)))
    return data


def and_mask_bottom_up(rows):
    """1 where a display without alpha is to show the background; rows padded to 32 bits."""
    data = bytearray()
    stride = (len(rows[0]) + 31) // 32 * 4
    for row in reversed(rows):
        line = bytearray(stride)
        for x, pixel in enumerate(row):
            if pixel[3] < 0.5:
                line[x // 8] |= 0x80 >> (x % 8)
        data += line
    return data


def icon_file(images):
    """An .ico of 32-bit images with alpha and AND masks; images maps size to rows."""
    entries, blobs = bytearray(), bytearray()
    offset = 6 + 16 * len(images)
    for size, rows in sorted(images.items()):
        pixels, mask = bgra_rows_bottom_up(rows), and_mask_bottom_up(rows)
        # An icon's header counts the colour and mask rows together: twice the height.
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                             len(pixels) + len(mask), 0, 0, 0, 0)
        blob = header + pixels + mask
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob),
                               offset + len(blobs))
        blobs += blob
    return struct.pack("<HHH", 0, 1, len(images)) + entries + blobs


def palettised_bitmap_file(rows):
    """An 8-bit .bmp with a palette of exactly the colours used."""
    pixels = [[tuple(round(c) for c in pixel[:3]) for pixel in row] for row in rows]
    palette = sorted({colour for row in pixels for colour in row})
    if len(palette) > 256:
        sys.exit(f"make_images: {len(palette)} colours do not fit an 8-bit palette")
    index = {colour: i for i, colour in enumerate(palette)}
    width, height = len(pixels[0]), len(pixels)
    stride = (width + 3) // 4 * 4
    data = bytearray()
    for row in reversed(pixels):
        data += bytes(index[colour] for colour in row) + bytes(stride - width)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835,
                       len(palette), 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + table + data


def rgb_bitmap_file(pixels):
    """A 24-bit .bmp of rows of (r, g, b)."""
    width, height = len(pixels[0]), len(pixels)
    stride = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + data


def on_white(rows):
    """The rows composed on white; nearly white edge pixels become white so that the list's white
    mask takes them out instead of leaving a pale fringe on a coloured row."""
    result = []
    for row in rows:
        line = []
        for r, g, b, a in row:
            colour = mix(WHITE, (r, g, b), a)
            if min(colour) >= 244:
                colour = WHITE
            line.append((*colour, 1.0))
        result.append(line)
    return result


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("icon", help="the program icon to write (.ico)")
    parser.add_argument("states", help="the filter state images to write (.bmp)")
    parser.add_argument("tools", help="the tool bar images to write (.bmp)")
    parser.add_argument("disabled", help="their disabled look to write (.bmp)")
    args = parser.parse_args()

    icons = {size: render(size, size, icon_layers(size)) for size in ICON_SIZES}
    states = on_white(render(3 * STATE_IMAGE, STATE_IMAGE, state_layers()))
    tools = on_button(tool_rows())
    for path in (args.icon, args.states, args.tools, args.disabled):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    write(args.icon, icon_file(icons))
    write(args.states, palettised_bitmap_file(states))
    write(args.tools, rgb_bitmap_file(tools))
    write(args.disabled, rgb_bitmap_file(greyed(tools)))


if __name__ == "__main__":
    main()
