"""From a groom file to the renderer, through the built modules: the curves that reach Arnold are the hair's."""

import contextlib
import io
import math
import os
import runpy
import subprocess
import sys
import tempfile
from pathlib import Path

import arnold_dump
import host

EXAMPLE = str(Path(sys.argv[1]) / "examples/groom.py")
USE_RENDER_COUNT, MAKE_SPLINE = 2006, (1050886, 1)

GROOM = """<Groom name="Small"><Stack>
    <Sphere optional="true" radius="50"/>
    <GuidesFromMesh count="50" length="20" lengthRandomness="0" pointCount="12"/>
    <Gravity force="2"/>
    <HairFromGuides renderCount="400" guideArea="NClosestGuides" interpolation2="Polar"/>
    <Curl magnitude="3"/>
</Stack></Groom>"""


def run_example(*arguments):
    """The line that it fails with, or None."""
    host.new_document()
    sys.argv = [EXAMPLE, *map(str, arguments)]
    try:
        runpy.run_path(EXAMPLE)
    except (SystemExit, host.Error) as error:
        return str(error)
    return None


with tempfile.TemporaryDirectory() as name:
    folder = Path(name)
    (folder / "Small.plgroom").write_text(GROOM)
    assert run_example("--groom", folder / "Small.plgroom", "--out", folder) is None
    assert (folder / "groom.png").read_bytes().startswith(b"\x89PNG")
    (curves,) = [node for node in arnold_dump.read(folder / "groom.arnold.txt") if node.entry == "curves"]
    assert curves["num_points"] == [14] * 400, len(curves["num_points"])

    hair = host.find("Small")
    hair.children[2][USE_RENDER_COUNT] = True
    hair.select()
    host.call_command(*MAKE_SPLINE)
    strands = host.find("Small as Spline").points
    exported = [point for i, point in enumerate(curves["points"]) if 0 < i % 14 < 13]
    assert len(strands) == len(exported), (len(strands), len(exported))
    assert all(math.dist((x, y, -z), point) < 1e-4 for (x, y, z), point in zip(strands, exported))
    # Straight hair would be exactly as long as the way from its root to its tip.
    assert sum(map(math.dist, exported[:11], exported[1:12])) > 1.05 * math.dist(exported[0], exported[11])

    # On a box and on one of half the size, at half the scale, the example grows the same groom at half the size:
    # nothing is set by hand.
    def grow_on_box(side, scale):
        faces = "f 1 2 4 3\nf 5 7 8 6\nf 1 5 6 2\nf 3 4 8 7\nf 1 3 7 5\nf 2 6 8 4\n"
        corners = "".join(f"v {x} {y} {z}\n" for x in (-side, side) for y in (-side, side) for z in (-side, side))
        (folder / "box.obj").write_text(corners + faces)
        options = ("--mesh", folder / "box.obj", "--groom", folder / "Small.plgroom", "--scale", scale)
        assert run_example(*options, "--out", folder) is None
        (grown,) = [node for node in arnold_dump.read(folder / "groom.arnold.txt") if node.entry == "curves"]
        return grown

    whole, half = grow_on_box(50, 1), grow_on_box(25, 0.5)

    # Without --scale the scale comes from the mesh's size, and is said; one held to its range is said with the cost.
    def said_without_scale(side):
        faces = "f 1 2 4 3\nf 5 7 8 6\nf 1 5 6 2\nf 3 4 8 7\nf 1 3 7 5\nf 2 6 8 4\n"
        corners = "".join(f"v {x} {y} {z}\n" for x in (-side, side) for y in (-side, side) for z in (-side, side))
        (folder / "sized.obj").write_text(corners + faces)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            assert run_example("--mesh", folder / "sized.obj", "--groom", folder / "Small.plgroom", "--out", folder) is None
        return printed.getvalue().splitlines()

    for side, start, end in [
        (0.005, "The mesh is 0.0173205 units across, which asks for scale 0.0001, beyond 0.01 to 1000: using 0.01",
         "100 times too long for it; a mesh 1.73205 to 173205 units across suits every scale"),
        (5000, "Scale 100, for a mesh 17320.5 units across", "(pass --scale to choose another)"),
        (5e6, "The mesh is 1.73205e+07 units across, which asks for scale 100000, beyond 0.01 to 1000: using 1000",
         "so the hair is 100 times too short for it; a mesh 1.73205 to 173205 units across suits every scale"),
    ]:
        lines = said_without_scale(side)
        assert any(line.startswith(start) and line.endswith(end) for line in lines), (side, lines)
    # Each count says what it counts, and the last line's time is the whole run's.
    assert "While the groom grows, the viewport shows its Viewport Share of the render's strands" in lines, lines
    assert "In the viewport, now with every strand of the render:" in lines, lines
    assert "Strands that reached Arnold: 400" in lines, lines
    assert lines[-1].startswith("Wrote ") and "; the whole run took " in lines[-1], lines
    assert half["num_points"] == whole["num_points"] == [14] * 400, len(half["num_points"])
    worst = max(math.dist(point, [0.5 * x for x in full]) for point, full in zip(half["points"], whole["points"]))
    assert worst < 1e-4 * 100, f"half the groom is off by {worst}"

    # Each stage is said as it starts and ends; a value beyond its range is said with the one used; a bad output folder
    # is found before anything grows.
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        assert run_example("--groom", folder / "Small.plgroom", "--scale", "1e6", "--out", folder) is None
    lines = printed.getvalue().splitlines()
    assert lines[0] == "--scale 1e+06 is out of range: using 1000", lines
    for start in ("Growing the groom Small", f"Drawing {folder / 'groom.png'}", "Writing the archive"):
        assert any(line.startswith(start) and line.endswith(" ...") for line in lines), (start, lines)
        assert any(line.startswith(start) and line.endswith(" s") for line in lines), (start, lines)
    # The modifiers are said while the groom grows and the viewport shows it, not again for each file written. They
    # reach the console of the process, not sys.stdout.
    command = [os.readlink("/proc/self/exe"), EXAMPLE, "--groom", folder / "Small.plgroom", "--out", folder]
    lines = subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines()
    drawing = lines.index(f"Drawing {folder / 'groom.png'} ...")
    assert any(line.startswith("Small: Hair from Guides: ") for line in lines[:drawing]), lines
    assert not any(line.startswith("Small: ") for line in lines[drawing:]), lines
    # The picture beside the groom is no groom, and the picker does not say that it cannot be read as one.
    assert not any("groom.png cannot be read" in line for line in lines), lines
    # A groom that cannot grow is said so by the plug-in, and its stage is not said to be done.
    (folder / "nan").mkdir()
    nan = folder / "nan" / "Nan.plgroom"
    nan.write_text(GROOM.replace('name="Small"', 'name="Nan"').replace('count="50"', 'count="nan"'))
    command[3] = nan
    grown = subprocess.run(command, capture_output=True, text=True)
    assert grown.returncode == 1 and "is not a number" in grown.stdout, (grown.stdout, grown.stderr)
    assert "Growing the groom Nan ..." in grown.stdout and "Growing the groom Nan:" not in grown.stdout, grown.stdout
    for out in (folder / "Small.plgroom", folder / "Small.plgroom" / "sub"):
        failure = run_example("--groom", folder / "Small.plgroom", "--out", out)
        assert failure and failure.startswith("Cannot ") and "\n" not in failure, failure
    assert host.find("Small") is None

    (folder / "Bad.plgroom").write_text("<Groom")
    (folder / "bad.obj").write_text("f 1 2 3\n")
    for option, file in [("--groom", "Bad.plgroom"), ("--groom", "None.plgroom"), ("--mesh", "bad.obj"), ("--mesh", "none.obj")]:
        failure = run_example(option, folder / file, "--out", folder)
        assert failure and "\n" not in failure, (file, failure)
    # An unknown name is said with the grooms that there are, in the folder that the picker showed last.
    failure = run_example("--groom", "Smal", "--out", folder)
    assert failure.startswith("The groom Smal is unknown") and failure.endswith("; there is Small"), failure

    # A groom saved on an imported mesh keeps the mesh but cannot make it: it grows only on one that is given.
    quad = "<Vertices>-9 0 -9 9 0 -9 9 0 9 -9 0 9</Vertices><VertexCounts>4</VertexCounts><VertexConnects>0 1 2 3</VertexConnects>"
    (folder / "OnMesh.plgroom").write_text(
        f'<Groom name="OnMesh"><Stack><PolygonMesh optional="true">{quad}</PolygonMesh>'
        '<GuidesFromMesh count="20" length="5"/><HairFromGuides renderCount="100"/></Stack></Groom>')
    failure = run_example("--groom", folder / "OnMesh.plgroom", "--out", folder)
    assert failure and "\n" not in failure and "--mesh" in failure, failure
    assert run_example("--groom", folder / "OnMesh.plgroom", "--mesh", folder / "box.obj", "--out", folder) is None
    # One whose mesh is not optional grows on no other: no --mesh helps, and the line does not ask for one.
    (folder / "OwnMesh.plgroom").write_text((folder / "OnMesh.plgroom").read_text().replace(' optional="true"', ""))
    for options in ((), ("--mesh", folder / "box.obj")):
        failure = run_example("--groom", folder / "OwnMesh.plgroom", *options, "--out", folder)
        assert failure and "\n" not in failure and "--mesh" not in failure and "keeps" in failure, failure
