"""Damaged grooms through the groom example, as an artist runs it: each is refused in one line that names the file, and
the operator and parameter where there are such, with exit 1, in a moment, on a mesh as on its own sphere; none grows
strands that are not numbers. A bad mesh, folder or number is refused so too."""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

EXAMPLE = str(Path(sys.argv[1]) / "examples/groom.py")

GROOM = """<Groom name="Damaged"><Stack>
    <Sphere optional="true" radius="50"/>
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
    (attribute("Sphere", "optional", "nan"), 'the value "nan" of optional of Sphere is neither true nor false'),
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
    (GROOM.replace('<Sphere optional="true" radius="50"/>', ""), "its stack begins with GuidesFromMesh, which is no object"),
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

BOX = "".join(f"v {x} {y} {z}\n" for x in (-50, 50) for y in (-50, 50) for z in (-50, 50))
BOX += "f 1 2 4 3\nf 5 7 8 6\nf 1 5 6 2\nf 3 4 8 7\nf 1 3 7 5\nf 2 6 8 4\n"


def refused(*options, growing=False):
    """The one line that the example fails with, at once and with exit 1, having written nothing. A groom refused as it
    grows comes after the start of that stage, which is not said to be done."""
    out = Path(options[options.index("--out") + 1])
    start = time.perf_counter()
    run = subprocess.run([os.readlink("/proc/self/exe"), EXAMPLE, *map(str, options)], capture_output=True, text=True)
    seconds = time.perf_counter() - start
    lines = (run.stdout + run.stderr).splitlines()
    before = [line for line in lines[:-1] if not line.startswith(("Reading the mesh ", "Scale "))]
    stages = ["While the groom grows, the viewport shows its Viewport Share of the render's strands", "Growing the groom "]
    assert run.returncode == 1, (options, run.returncode, lines)
    assert not before or (growing and len(before) == 2 and before[1].startswith(stages[1])), (options, lines)
    assert not before or (before[0] == stages[0] and before[1].endswith(" ...")), (options, lines)
    assert seconds < 20, (options, seconds)
    assert not (out / "groom.abc").exists(), options
    return lines[-1]


with tempfile.TemporaryDirectory() as name:
    folder = Path(name)
    (folder / "box.obj").write_text(BOX)
    for number, (text, said, stem) in enumerate(
        [(text, said, "Damaged") for text, said in CASES] + [(GROOM, said, stem) for stem, said in NAMES]
    ):
        # Each in a folder of its own, so that the picker finds no other damaged groom there.
        groom = folder / str(number) / f"{stem}.plgroom"
        groom.parent.mkdir()
        groom.write_text(text)
        # On a mesh as on the groom's own object, the plug-in's line is the only one.
        for mesh in ((), ("--mesh", folder / "box.obj")):
            growing = "cannot be read" not in said and "name cannot hold" not in said
            line = refused("--groom", groom, *mesh, "--out", groom.parent / "out", growing=growing)
            assert str(groom) in line and said in line, (said, mesh, line)

    # Every other way in which the example fails before anything grows is one line too, which names what is wrong.
    (folder / "bad.obj").write_text("v 0 0 5abc\n")
    (folder / "point.obj").write_text("v 1 2 3\nv 1 2 3\nv 1 2 3\nf 1 2 3\n")
    # Faces folded flat onto a slanted line, whose points are on it but for the rounding of their decimals.
    (folder / "line.obj").write_text("v 0.1 0.2 0.7\nv 0.3 0.6 2.1\nv -0.7 -1.4 -4.9\nv 0.2 0.4 1.4\n"
                                     "f 1 2 3\nf 2 3 4\n")
    (folder / "OwnSphere.plgroom").write_text(GROOM.replace(' optional="true"', ""))
    (folder / "file").write_text("")
    # A folder that is there but takes no files: one without write permission, or for root, who writes in any, /proc.
    unwritable = folder / "unwritable"
    unwritable.mkdir(mode=0o555)
    if os.geteuid() == 0:
        unwritable = Path("/proc") if Path("/proc/self").is_dir() else None
    cases = [
        (("--mesh", folder / "none.obj"), "none.obj: there is no such file"),
        (("--mesh", folder), "it is a folder, not a file"),
        (("--mesh", folder / "file"), "file: its format is unknown"),
        (("--mesh", folder / "bad.obj"), 'line 1: the point number "5abc" is not a number'),
        (("--mesh", folder / "point.obj"), "point.obj is 0 units across: all its points lie at one place"),
        (("--mesh", folder / "line.obj"), "line.obj has no area: all its points lie on one line"),
        (("--mesh", folder / "box.obj", "--groom", folder / "OwnSphere.plgroom"), "grows only on its own sphere"),
        (("--groom", folder / "none.plgroom"), "There is no groom file"),
        (("--groom", "Nothing"), "The groom Nothing is unknown; there are "),
        (("--scale", "-1"), "argument --scale: -1 is not a number above 0"),
        (("--scale", "big"), "argument --scale: big is not a number above 0"),
        (("--detail", "nan"), "argument --detail: nan is not a number above 0"),
        # A number beyond what a float holds is one, but out of range; infinity and -0 are no numbers above 0.
        (("--scale", "1e400"), "argument --scale: 1e400 is out of range"),
        (("--detail", "1e-400"), "argument --detail: 1e-400 is out of range"),
        (("--scale", "inf"), "argument --scale: inf is not a number above 0"),
        (("--detail", "-0"), "argument --detail: -0 is not a number above 0"),
        (("--out", folder / "file"), "it is a file, not a folder"),
        (("--out", folder / "file" / "sub"), f"Cannot make the folder {folder / 'file' / 'sub'}"),
        (("--frames", "3"), "unrecognized arguments: --frames 3"),
    ]
    if unwritable:
        cases.append((("--out", unwritable), f"Cannot write in the folder {unwritable}: "))
    for options, said in cases:
        line = refused(*options, *(() if "--out" in options else ("--out", folder / "out")))
        assert said in line, (options, line)
    # A name of a groom that holds such a character is refused as it stands, whatever the folder holds.
    for groom in ("Curly\u200b", "Curly\u202e.plgroom"):
        run = subprocess.run([os.readlink("/proc/self/exe"), EXAMPLE, "--groom", groom], capture_output=True, text=True)
        escaped = groom.replace("\u200b", "\\u200b").replace("\u202e", "\\u202e").removesuffix(".plgroom")
        assert run.returncode == 1 and f"There is no groom {escaped}: " in run.stderr, (groom, run.returncode, run.stderr)
print(f"{len(CASES) + len(NAMES)} damaged grooms and {len(cases)} other failures refused; the last said: {line}")
