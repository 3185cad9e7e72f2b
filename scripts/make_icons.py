#!/usr/bin/env python3
"""Draws the plug-in's icons into res/icons. Run it after changing a glyph, and commit the pictures.

A glyph is a list of strokes (colour, width, points) on a grid of 32 by 32, with y pointing down.
"""
import math
import random
import struct
import zlib
from pathlib import Path

HAIR, GUIDE, SURFACE, MARK = (226, 160, 70), (80, 165, 235), (140, 146, 156), (110, 200, 130)


def line(colour, *xy, width=1.8):
    return [(colour, width, list(zip(xy[::2], xy[1::2])))]


def curve(colour, point, width=1.8):
    return [(colour, width, [point(i / 40) for i in range(41)])]


def dots(colour, points, size=3.4):
    return [(colour, size, [point, point]) for point in points]


def arc(colour, x, y, radius, start=0, turns=1):
    angle = lambda t: math.tau * (start + turns * t)
    return curve(colour, lambda t: (x + radius * math.cos(angle(t)), y + radius * math.sin(angle(t))))


def box(colour, x0, y0, x1, y1):
    return line(colour, x0, y0, x1, y0, x1, y1, x0, y1, x0, y0)


def arrow(x0, y0, x1, y1):
    back = math.atan2(y0 - y1, x0 - x1)
    barb = lambda side: (x1 + 4 * math.cos(back + side), y1 + 4 * math.sin(back + side))
    return line(MARK, x0, y0, x1, y1) + line(MARK, *barb(-0.6), x1, y1, *barb(0.6))


def bend(t):
    return 5 * t * t


def strands(roots=(8, 14, 20), offset=bend, colour=HAIR, length=22, width=1.8):
    """Strands that grow up from the ground and stray sideways by offset(t)."""
    return [s for x in roots for s in curve(colour, lambda t: (x + offset(t), 27 - length * t), width)]


def tuft(root, tip, spread=4, colour=HAIR):
    """Three strands that lie `spread` apart at the root and `tip` apart at the tip."""
    return [s for k in (-1, 0, 1) for s in strands([root + k * spread], lambda t: k * (tip - spread) * t**0.7, colour)]


def wave(size, turns):
    return lambda t: size * math.sin(math.tau * turns * t)


def scattered(count, seed):
    generator = random.Random(seed)
    return dots(HAIR, [(7 + 18 * generator.random(), 7 + 18 * generator.random()) for _ in range(count)])


def lattice(*places):
    return [(x, y) for x in places for y in places]


def convert(before, after):
    return before + arrow(12.5, 16, 19, 16) + after


def brush(mark):
    return arc(SURFACE, 16, 16, 13.5) + mark


def mapped(*heights):
    return box(SURFACE, 10, 4, 22, 28) + [s for y in heights for s in line(MARK, 10, y, 22, y)]


def feather():
    spine = lambda t: (6 + 20 * t - 9 * t * (1 - t), 29 - 26 * t - 5 * t * (1 - t))
    barbs = []
    for i in range(9):
        t = 0.22 + 0.085 * i
        (x, y), reach = spine(t), 8.5 * math.sin(math.pi * (0.2 + 0.75 * i / 9))
        barbs += line(HAIR, x - 0.3 * reach, y - 0.85 * reach, x, y, x + reach, y - 0.1 * reach, width=1.4)
    return barbs + curve(GUIDE, spine)


GROUND = line(SURFACE, 3, 28, 29, 28, width=2.2)
FRAME = box(SURFACE, 4, 4, 28, 28)
GRID = FRAME + line(SURFACE, 16, 4, 16, 28) + line(SURFACE, 4, 16, 28, 16)
TRIANGLE = line(SURFACE, 16, 5, 28, 26, 4, 26, 16, 5)
HAIRS, GUIDES = strands(), strands(colour=GUIDE)
LEFT_HAIR, RIGHT_HAIR = (strands(r, lambda t: 2 * t * t, width=1.3) for r in ((2, 5, 8), (22, 25, 28)))
LEFT_GUIDE, RIGHT_GUIDE = (strands([x], lambda t: 3 * t * t, GUIDE, width=2.4) for x in (5, 24))
POINTS = dots(MARK, [(14 + bend(t), 27 - 22 * t) for t in (0, 0.33, 0.66, 1)], 4.4)
LOCK = box(MARK, 20, 21, 29, 28) + arc(MARK, 24.5, 19, 3, 0.42, 0.66)
PLUS = line(MARK, 22, 7, 30, 7) + line(MARK, 26, 3, 26, 11)
CURSOR = line(MARK, 20, 16, 20, 28, 23, 25, 29, 25, 20, 16)
TURN = arc(MARK, 16, 16, 8, 0, 0.75) + arrow(15, 8, 19, 8)
STRIP = line(SURFACE, 4, 28, 7, 4, 28, 4, 25, 28, 4, 28)
SINKS = arrow(5, 10, 17, 6) + arrow(14, 17, 27, 14) + arrow(5, 24, 17, 24)
CORNERS, CENTRE = [(16, 6), (27, 25), (5, 25)], dots(HAIR, [(16, 18)], 5)


def followed(*guides):
    return [s for x, y in guides for s in line(SURFACE, 16, 18, x, y)] + dots(GUIDE, guides, 6) + CENTRE


def between(middle):
    return strands([5], lambda t: 0, GUIDE) + strands([19], lambda t: 10 * t * t, GUIDE, 14) + middle


ICONS = {
    # The product
    "PlumaraLogo": feather(),
    "PlumaraLogoHighRes": feather(),
    "PlumaraGroomIcon": arc(SURFACE, 16, 28, 9, 0.5, 0.5) + tuft(16, 11, 3),
    "PlumaraGroomPicker": GRID + dots(HAIR, lattice(10, 22), 6),
    "PlumaraGenerateGroom": GROUND + tuft(12, 8, 3) + PLUS,
    # Operators
    "PlumaraAdoptExternalGuides": convert(LEFT_GUIDE, RIGHT_GUIDE + strands([28], lambda t: 2 * t * t)),
    "PlumaraAnimationCache": FRAME + line(MARK, 12, 10, 22, 16, 12, 22, 12, 10),
    "PlumaraBakedGuides": strands((4, 9, 14), colour=GUIDE) + LOCK,
    "PlumaraBakedHair": strands((4, 9, 14)) + LOCK,
    "PlumaraChangeWidth": GROUND + strands([6], width=1) + strands([12], width=2.4) + strands([20], width=4.4),
    "PlumaraClump": GROUND + tuft(16, 0.5, 10),
    "PlumaraCurl": GROUND + curve(HAIR, lambda t: (16 + wave(7, 3)(t), 24 - 18 * t + 3 * math.cos(math.tau * 3 * t))),
    "PlumaraCurvesFromStrands": convert(LEFT_HAIR, strands([26], wave(3, 1), SURFACE)),
    "PlumaraDetail": GROUND + strands([14]) + POINTS,
    "PlumaraEditGuides": GROUND + strands((6, 22), colour=GUIDE) + strands([14], colour=GUIDE) + POINTS,
    "PlumaraFrizz": GROUND + strands((9, 16, 23), lambda t: t * wave(3, 4)(t), width=1.4),
    "PlumaraGenerateGuideData": GUIDES + dots(MARK, [(13, 5), (15.2, 16), (20, 26)], 5.5),
    "PlumaraGravity": arc(HAIR, 4, 24, 18, 0.75, 0.27) + arc(HAIR, 4, 24, 11, 0.75, 0.29) + arrow(27, 5, 27, 20),
    "PlumaraGroundStrands": GROUND + strands((7, 16, 25), lambda t: 0, length=16) + dots(MARK, [(7, 28), (16, 28), (25, 28)], 5),
    "PlumaraGuidesFromCurves": convert(strands([6], wave(3, 1), SURFACE), RIGHT_GUIDE),
    "PlumaraGuidesFromHair": convert(LEFT_HAIR, RIGHT_GUIDE),
    "PlumaraGuidesFromMesh": GROUND + GUIDES,
    "PlumaraHairFromGuides": convert(LEFT_GUIDE, RIGHT_HAIR),
    "PlumaraHairFromMeshStrips": STRIP + strands((9, 14.5, 20), lambda t: 3 * t),
    "PlumaraLength": GROUND + strands([5], length=10) + strands([12]) + arrow(26, 24, 26, 5),
    "PlumaraMeshFromStrands": convert(LEFT_HAIR, box(SURFACE, 22, 5, 29, 27) + box(SURFACE, 22, 12, 29, 20)),
    "PlumaraMultiplier": GROUND + tuft(16, 11, 1) + tuft(16, 5.5, 0.5),
    "PlumaraNormalizeStrands": GROUND + strands((8, 16, 24), lambda t: 0) + line(MARK, 4, 5, 28, 5),
    "PlumaraOscillator": GROUND + strands([16], lambda t: -9 * t * t) + strands([16], lambda t: 9 * t * t) + arrow(16, 5, 21, 5) + arrow(16, 5, 11, 5),
    "PlumaraPropagation": GROUND + line(GUIDE, 16, 27, 16, 4) + [s for y in (12, 18, 24) for s in line(HAIR, 8, y - 6, 16, y, 24, y - 6)],
    "PlumaraPushAwayFromSurface": GROUND + arc(HAIR, 16, 27, 12, 0.5, 0.42) + arrow(16, 25, 16, 5),
    "PlumaraResolveCollisions": arc(SURFACE, 20, 16, 7) + strands((13, 18), lambda t: -9 * math.sin(math.pi * t)),
    "PlumaraRotate": line(HAIR, 16, 29, 16, 3) + TURN,
    "PlumaraRuvoPhysics": GROUND + strands((14, 20), lambda t: 9 * t**3) + arrow(3, 9, 12, 9) + arrow(3, 17, 10, 17),
    "PlumaraScatter": FRAME + [s for x, y in ((9, 14), (20, 13), (13, 24), (22, 24)) for s in line(HAIR, x, y, x + 2, y - 6)],
    "PlumaraSurfaceComb": GROUND + strands((4, 10, 16), lambda t: 12 * t * t, length=14) + arrow(8, 6, 25, 6),
    "PlumaraSymmetry": line(MARK, 16, 3, 16, 29) + strands((21, 25)) + strands((7, 11), lambda t: -bend(t)),
    # Root distributions
    "PlumaraDistributionUniform": FRAME + dots(HAIR, lattice(9, 16, 23)),
    "PlumaraDistributionAreaUv": box(GUIDE, 4, 4, 28, 28) + scattered(9, 4),
    "PlumaraDistributionArea": FRAME + scattered(9, 4),
    "PlumaraDistributionTriangle": TRIANGLE + dots(HAIR, [(16, 14), (12, 22), (20, 21)]),
    "PlumaraDistributionVertex": GRID + dots(HAIR, lattice(4, 16, 28), 4.4),
    "PlumaraDistributionDirect": FRAME + dots(GUIDE, CORNERS[:1] + [(22, 22), (10, 20)], 6),
    "PlumaraDistributionFaceCenter": GRID + dots(HAIR, lattice(10, 22)),
    "PlumaraDistributionEven": FRAME + dots(HAIR, [(12, 9), (20, 9), (8, 16), (16, 16), (24, 16), (12, 23), (20, 23)]),
    "HairFromMeshStripsVertexDistribution": STRIP + line(HAIR, 4, 28, 7, 4) + line(HAIR, 25, 28, 28, 4),
    "HairFromMeshStripsUniformDistribution": STRIP + strands((9, 14.5, 20), lambda t: 3 * t),
    "HairFromMeshStripsRandomDistribution": STRIP + strands((8, 11, 18), lambda t: 3 * t),
    # Interpolation
    "InterpolationNClosestNeighbors": followed((9, 9), (25, 14), (12, 26)) + dots(GUIDE, [(27, 4), (28, 28)]),
    "InterpolationBarycentricMethod": TRIANGLE + dots(GUIDE, CORNERS, 6) + CENTRE,
    "InterpolationCircle": arc(SURFACE, 16, 17, 12) + dots(GUIDE, [(11, 12), (22, 14), (15, 25)], 5) + CENTRE,
    "InterpolationPolar": between(strands([12], bend, length=21)),
    "InterpolationAffine": between(strands([12], lambda t: 5 * t, length=18)),
    "InterpolationSegment": between(line(HAIR, 12, 27, 12, 19, 14, 12, 19, 7) + dots(HAIR, [(12, 19), (14, 12)])),
    "InterpolationOneGuide": followed(*CORNERS[:1]),
    "InterpolationTwoGuides": followed(*CORNERS[:2]),
    "InterpolationThreeGuides": followed(*CORNERS),
    # Curls and clumps
    "CurlSine": strands([16], wave(7, 2)),
    "CurlHelix": curve(HAIR, lambda t: (16 + wave(8, 3)(t), 25 - 18 * t + 3.5 * math.cos(math.tau * 3 * t))),
    "PlumaraCreateClumps": tuft(12, 0.5, 8) + PLUS,
    "PlumaraDeleteClump": tuft(12, 0.5, 8) + line(MARK, 22, 7, 30, 7),
    "PlumaraResetClumps": tuft(12, 0.5, 8) + arc(MARK, 25, 9, 4.5, 0, 0.75) + arrow(24, 4.5, 27, 4.5),
    "PlumaraEditClumps": tuft(10, 0.5, 6, GUIDE) + CURSOR,
    "PlumaraEditClumpHairs": tuft(10, 0.5, 6) + CURSOR,
    # Meshes from strands
    "MeshFromStrandsCylindrical": line(SURFACE, 9, 7, 9, 27, 23, 27, 23, 7) + curve(HAIR, lambda t: (16 + wave(7, 1)(t), 7 + wave(3, 1)(t + 0.25))),
    "MeshFromStrandsRibbon": strands((8, 18), colour=SURFACE) + line(HAIR, 8, 27, 18, 27) + line(HAIR, 13, 5, 23, 5),
    "MeshFromStrandsProxy": line(SURFACE, 16, 29, 7, 15, 16, 3, 25, 15, 16, 29) + line(HAIR, 16, 29, 16, 3),
    "PlumaraMapTypePerVertex": mapped() + dots(MARK, [(x, y) for x in (10, 22) for y in (4, 16, 28)], 4.4),
    "PlumaraMapTypePerSegment": mapped(12, 20),
    "PlumaraMapTypePerRootVertex": mapped() + dots(MARK, [(10, 28), (22, 28)], 5),
    "PlumaraMapTypePerStrand": box(MARK, 10, 4, 22, 28),
    "PlumaraMapTypeInherit": mapped() + GROUND + arrow(16, 27, 16, 11),
    # Tools and their modes
    "EditGuidesRootsMode": GUIDES + dots(MARK, [(8, 27), (14, 27), (20, 27)], 4.4),
    "EditGuidesStrandsMode": strands((7, 21), colour=GUIDE) + strands([14], colour=MARK, width=2.8),
    "EditGuidesBrushMode": GUIDES + arc(MARK, 18, 12, 8),
    "EditGuidesBrushModeTool": GUIDES + arc(MARK, 18, 12, 8),
    "EditGuidesPlantGuideTool": GROUND + strands([11], colour=GUIDE) + PLUS,
    "EditGuidesSelectStrandTool": strands((5, 11), colour=GUIDE) + CURSOR,
    "EditGuidesSelectStrandRectTool": GUIDES + box(MARK, 4, 10, 28, 21),
    "EditSinksMode": SINKS + dots(HAIR, [(5, 10), (14, 17), (5, 24)], 4.4),
    "EditPartingsMode": GROUND + line(MARK, 16, 10, 16, 27) + strands([19], lambda t: 10 * t * t, length=17) + strands([13], lambda t: -10 * t * t, length=17),
    # Brushes and their shapes
    "BrushCircle": arc(MARK, 16, 16, 11),
    "BrushRectangle": box(MARK, 5, 8, 27, 24),
    "BrushLine": line(MARK, 6, 26, 26, 6),
    "SelectBrush": brush(line(MARK, 12, 8, 12, 23, 16, 19, 22, 19, 12, 8)),
    "CombBrush": brush(line(MARK, 9, 11, 23, 11) + [s for x in (9, 13.7, 18.3, 23) for s in line(MARK, x, 11, x, 21)]),
    "RotateBrush": brush(TURN),
    "ScaleBrush": brush(arrow(16, 16, 23, 9) + arrow(16, 16, 9, 23)),
    "CutBrush": brush(line(MARK, 11, 7, 19, 19) + line(MARK, 21, 7, 13, 19) + arc(MARK, 11.5, 21.5, 2.6) + arc(MARK, 20.5, 21.5, 2.6)),
    "LengthBrush": brush(arrow(16, 16, 16, 7) + arrow(16, 16, 16, 25)),
    "PaintBrush": brush(line(MARK, 22, 9, 14, 18) + dots(HAIR, [(12, 20.5)], 7)),
    "GrabBrush": brush([s for x, y in ((16, 7), (16, 25), (7, 16), (25, 16)) for s in arrow(16, 16, x, y)]),
    "SmoothBrush": brush(curve(MARK, lambda t: (7 + 18 * t, 16 + (1 - t) * wave(6, 2.5)(t)))),
    "RevertBrush": brush(arc(MARK, 17, 17, 5.5, 0.75, 0.5) + arrow(17, 11.5, 9, 11.5)),
    "PullBrush": brush(dots(HAIR, [(10, 22)], 5) + arrow(10, 22, 22, 10)),
    "UserBrush": brush(line(MARK, 13, 11, 8, 16, 13, 21) + line(MARK, 19, 11, 24, 16, 19, 21)),
}


def cover(points, radius, size):
    """How much of each pixel lies within `radius` of a polyline."""
    coverage = {}
    near = lambda a, b: range(max(0, int(min(a, b) - radius - 1)), min(size, int(max(a, b) + radius + 2)))
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        dx, dy = x1 - x0, y1 - y0
        for y in near(y0, y1):
            for x in near(x0, x1):
                px, py = x + 0.5 - x0, y + 0.5 - y0
                t = min(1, max(0, (px * dx + py * dy) / (dx * dx + dy * dy or 1)))
                inside = min(1, radius + 0.5 - math.hypot(px - t * dx, py - t * dy))
                if inside > coverage.get((x, y), 0):
                    coverage[x, y] = inside
    return coverage


def render(strokes, size):
    """Rows of RGBA bytes."""
    scale = size / 32
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for colour, width, points in strokes:
        for (x, y), alpha in cover([(x * scale, y * scale) for x, y in points], width * scale / 2, size).items():
            pixels[y][x] = [new * alpha + old * (1 - alpha) for new, old in zip((*colour, 1), pixels[y][x])]
    straight = lambda r, g, b, a: [round(c / (a or 1)) for c in (r, g, b)] + [round(255 * a)]
    return [bytes(c for pixel in row for c in straight(*pixel)) for row in pixels]


def png(rows):
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", len(rows[0]) // 4, len(rows), 8, 6, 0, 0, 0)
    image = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", image) + chunk(b"IEND", b"")


if __name__ == "__main__":
    folder = Path(__file__).resolve().parent.parent / "res" / "icons"
    folder.mkdir(exist_ok=True)
    for name, glyph in ICONS.items():
        (folder / f"{name}.png").write_bytes(png(render(glyph, 256 if name.endswith("HighRes") else 64)))
