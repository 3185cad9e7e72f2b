"""Damaged grooms through the groom example, as an artist runs it: each is refused in one line that names the file, and
the operator and parameter where there are such, with exit 1, in a moment; none grows strands that are not numbers."""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

EXAMPLE = str(Path(sys.argv[1]) / "examples/groom.py")

GROOM = """<Groom name="Damaged"><Stack>
    <Sphere radius="50"/>
    <GuidesFromMesh count="50" length="20" pointCount="12"/>
    <HairFromGuides renderCount="400"/>
    <Length />
    <Clump amount="0.5"/>
    <Propagation count="4" sideCount="2" twistCurve="0 1 1 1" perStrandSideIndices="1 2"/>
    <Oscillator />
</Stack></Groom>"""
CURVES = """<Groom name="Damaged"><Stack>
    <Curves><Splines><Spline>0 0 0 0 0 0 0 0 0 0 0 0 VALUE 0 0 0 0 0</Spline></Splines></Curves>
    <GuidesFromCurves/>
</Stack></Groom>"""


def attribute(element, name, value):
    """The groom with one attribute of an element set, in place of its own."""
    start = GROOM.index(f"<{element} ")
    end = GROOM.index("/>", start)
    tag = GROOM[start:end]
    if f' {name}="' in tag:
        before, _, rest = tag.partition(f' {name}="')
        tag = f'{before} {name}="{value}"{rest[rest.index(chr(34)) + 1:]}'
    else:
        tag = f'{tag.rstrip()} {name}="{value}" '
    return GROOM[:start] + tag + GROOM[end:]


# Each damaged groom, and what its line says after the file's name.
CASES = [
    (attribute("GuidesFromMesh", "count", "nan"), 'the value "nan" of count of GuidesFromMesh is not a number'),
    (attribute("GuidesFromMesh", "count", "0x10"), 'the value "0x10" of count of GuidesFromMesh is not a number'),
    (attribute("GuidesFromMesh", "length", "1e308"), 'the value "1e308" of length of GuidesFromMesh is out of range'),
    (attribute("GuidesFromMesh", "length", "1e-320"), 'the value "1e-320" of length of GuidesFromMesh is out of range'),
    (attribute("Sphere", "radius", "5cm"), 'the value "5cm" of radius of Sphere is not a number'),
    (attribute("Sphere", "radius", " 5"), 'the value " 5" of radius of Sphere is not a number'),
    (attribute("Length", "setAbsoluteLength", "nan"), 'of setAbsoluteLength of Length is neither true nor false'),
    (attribute("Clump", "clumpCreateMethod", "7"), "clumpCreateMethod of Clump is not one of its choices"),
    (attribute("Propagation", "twistCurve", "0.5"), "of twistCurve of Propagation is not pairs of a position and a value"),
    (attribute("Propagation", "twistCurve", "0 1 2 1"), "of twistCurve of Propagation has a knot outside the ramp's range"),
    (attribute("Propagation", "perStrandSideIndices", "-6 2"), "of perStrandSideIndices of Propagation names a side"),
    (attribute("Oscillator", "gravity", "0 -1"), 'the value "0 -1" of gravity of Oscillator is not three numbers'),
    (GROOM.replace('count="50"', 'count="50" count="60"'), "the element GuidesFromMesh has the attribute count twice"),
    (GROOM[:80], "cannot be read: it is not well-formed XML: "),
    ("not a groom", "cannot be read: it is not well-formed XML: "),
    (CURVES.replace("VALUE", "1e308"), 'the value "1e308" in Spline of Curves is out of range'),
    (CURVES.replace("VALUE", "nan"), 'the value "nan" in Spline of Curves is not a number'),
    (GROOM.replace('<Sphere radius="50"/>', ""), "its stack begins with GuidesFromMesh, which is no object"),
    (GROOM.replace('<GuidesFromMesh count="50" length="20" pointCount="12"/>', ""), "which makes no strands"),
    (GROOM.replace('name="Damaged"', 'name="Dam\u200baged"'), "its name cannot hold a character that shows nothing"),
]
# Sound grooms whose file's name hides what it reads as, by that name.
NAMES = [
    ("Damaged\u200b", "its file's name cannot hold a character that shows nothing"),
    ("Long\u2060Hair", "its file's name cannot hold a character that shows nothing"),
    ("Fur\u202egnp.", "its file's name cannot hold a character that turns the direction of the text"),
    # A non-joiner between Latin letters joins nothing.
    ("Dam\u200caged", "its file's name cannot hold a character that shows nothing"),
]

with tempfile.TemporaryDirectory() as name:
    for number, (text, said, stem) in enumerate(
        [(text, said, "Damaged") for text, said in CASES] + [(GROOM, said, stem) for stem, said in NAMES]
    ):
        # Each in a folder of its own, so that the picker finds no other damaged groom there.
        groom = Path(name) / str(number) / f"{stem}.plgroom"
        groom.parent.mkdir()
        groom.write_text(text)
        command = [os.readlink("/proc/self/exe"), EXAMPLE, "--groom", groom, "--out", groom.parent / "out"]
        start = time.perf_counter()
        run = subprocess.run(command, capture_output=True, text=True)
        seconds = time.perf_counter() - start
        lines = (run.stdout + run.stderr).splitlines()
        naming = [line for line in lines if str(groom) in line]
        assert run.returncode == 1, (said, run.returncode, lines)
        assert len(naming) == 1 and said in naming[0], (said, lines)
        assert seconds < 20, (said, seconds)
        assert not (groom.parent / "out" / "groom.abc").exists(), said
    # A name of a groom that holds such a character is refused as it stands, whatever the folder holds.
    for groom in ("Curly\u200b", "Curly\u202e.plgroom"):
        run = subprocess.run([os.readlink("/proc/self/exe"), EXAMPLE, "--groom", groom], capture_output=True, text=True)
        escaped = groom.replace("\u200b", "\\u200b").replace("\u202e", "\\u202e").removesuffix(".plgroom")
        assert run.returncode == 1 and f"There is no groom {escaped}: " in run.stderr, (groom, run.returncode, run.stderr)
print(f"{len(CASES) + len(NAMES)} damaged grooms refused; the last said: {naming[0]}")
