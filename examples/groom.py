"""Does what an artist does: picks a groom, grows it on a sphere or a mesh, looks at it, renders it with Arnold, and saves
its hair as an Alembic archive.
"""

import argparse
import contextlib
import errno
import math
import os
import re
import sys
import tempfile
import threading
import time
import unicodedata
from pathlib import Path
from xml.etree import ElementTree

import host

GROOM_PICKER = "Add Groom..."
HAIR_FROM_GUIDES = 1050343
PRINT_HAIR_SUMMARY = 1050886
HAIR_OBJECT = 1050340
REPORT_COMPUTES, REPORT_OFF = "Report Computes", 1
# The picker's folder field has no label; its sliders go by theirs.
DIRECTORY_FIELD, SCALE_SLIDER, DETAIL_SLIDER = 2001, "Scale", "Detail"
# What a groom's stack begins with: the object that it grows on.
BASE_KINDS = ("Sphere", "Curves", "PolygonMesh", "PolylineMesh")
# A button a groom, from this id on.
FIRST_GROOM_BUTTON = 2300
SMALLEST_SCALE, LARGEST_SCALE = 0.01, 1000

# The grooms are made for a sphere of radius 50.
GROOM_DIAGONAL = 100 * math.sqrt(3)
# A stage that runs longer says so every few seconds.
STAGE_HEARTBEAT = 3.0


def positive(text):
    """A number above 0 that a float holds. One that is above 0 but beyond a float, whose float is infinite or 0, is out
    of range, as the groom reader says of such a value; infinity itself is no number."""
    try:
        value = float(text)
    except ValueError:
        value = math.nan
    if 0 < value < math.inf:
        return value
    # Where the text reads as a float, that is 0 or infinite only beyond a float's range, or for a text of 0 or infinity.
    mantissa = re.split("[eE]", text.strip(), maxsplit=1)[0]
    is_infinity = mantissa.lstrip("+").lower() in ("inf", "infinity")
    is_above_0 = not mantissa.startswith("-") and any(digit.isdecimal() and int(digit) != 0 for digit in mantissa)
    if value in (0, math.inf) and not is_infinity and is_above_0:
        raise argparse.ArgumentTypeError(f"{text} is out of range")
    raise argparse.ArgumentTypeError(f"{text} is not a number above 0")


class Parser(argparse.ArgumentParser):
    """Says what is wrong with the command line in one line, and ends with 1 as every other early failure does."""

    def error(self, message):
        sys.exit(f"{message}; see --help")


def parse_arguments():
    parser = Parser(prog="./run", description=__doc__)
    parser.add_argument("--mesh", metavar="FILE.obj", help="what to grow on; by default the groom's own sphere")
    parser.add_argument("--groom", metavar="NAME|FILE.plgroom", default="Curly",
                        help="a groom of res/grooms by its name, or a groom file; Curly by default")
    parser.add_argument("--scale", type=positive,
                        help=f"of all lengths, held to {SMALLEST_SCALE:g} to {LARGEST_SCALE:g}; by default what suits "
                        "the mesh")
    parser.add_argument("--detail", type=positive, default=1.0,
                        help="the factor of the points in a strand, held to 0.1 to 5; 1 by default")
    parser.add_argument("--out", metavar="DIR", type=Path, default=Path("out"),
                        help="the folder for groom.png, groom.arnold.txt and groom.abc; out by default")
    return parser.parse_args()


@contextlib.contextmanager
def stage(text, quiet_for=0.0):
    """Prints a stage as it starts and, with what it gives, its time when it ends: call the yielded function with that.
    A stage that takes long says every few seconds that it goes on. One that is said only once it takes longer than
    `quiet_for` seconds says nothing when it fails before that, so that its failure is the one line."""
    start = time.perf_counter()
    finished = threading.Event()
    announced = quiet_for <= 0
    if announced:
        print(f"{text} ...", flush=True)

    def say_progress():
        if not announced:
            if finished.wait(quiet_for):
                return
            print(f"{text} ...", flush=True)
        while not finished.wait(STAGE_HEARTBEAT):
            print(f"{text}: {time.perf_counter() - start:.0f} s so far ...", flush=True)

    # The host lets go of Python while it works, so that this thread can speak meanwhile.
    speaker = threading.Thread(target=say_progress, daemon=True)
    speaker.start()
    result = []
    try:
        yield result.append
    finally:
        finished.set()
        speaker.join()
    print(f"{text}: {result[0] if result else 'done'} in {time.perf_counter() - start:.2f} s", flush=True)


def prepare_out(out):
    """Makes the output folder before anything grows, or says in one line why it cannot be, or cannot be written."""
    if out.exists() and not out.is_dir():
        sys.exit(f"Cannot write to {out}: it is a file, not a folder")
    try:
        out.mkdir(parents=True, exist_ok=True)
    except OSError as error:
        sys.exit(f"Cannot make the folder {out}: {error.strerror}")
    # A folder that is there need not take files: find that out now, not once the groom has grown.
    try:
        with tempfile.TemporaryFile(dir=out):
            pass
    except OSError as error:
        reasons = {errno.EACCES: "no permission", errno.EPERM: "no permission", errno.EROFS: "it is read-only",
                   errno.ENOENT: "it takes no new files"}
        sys.exit(f"Cannot write in the folder {out}: {reasons.get(error.errno, error.strerror)}")


def run_seconds(script_start):
    """The time since the process began, which covers the start of the host too; since the script began elsewhere."""
    try:
        with open("/proc/self/stat") as stat, open("/proc/uptime") as uptime:
            # The fields after the name, which is in parentheses and may hold spaces; the start is the 22nd field.
            started = int(stat.read().rsplit(")", 1)[1].split()[19]) / os.sysconf("SC_CLK_TCK")
            return float(uptime.read().split()[0]) - started
    except (OSError, ValueError, IndexError):
        return time.perf_counter() - script_start


def select_mesh(path):
    """Imports and selects a mesh, and gives the scale that suits its size."""
    # Said as it starts only when it takes a while: a mesh that cannot be read is said in one line.
    with stage(f"Reading the mesh {path}", quiet_for=1.0) as done:
        mesh = host.import_file(path)
        mesh.select()
        points = mesh.points
        done(f"{len(points)} points")
    diagonal = math.hypot(*(max(axis) - min(axis) for axis in zip(*points)))
    refuse_flat(path, points, diagonal)
    return diagonal / GROOM_DIAGONAL


def refuse_flat(path, points, diagonal):
    """Says in one line that nothing grows on a mesh whose points leave its faces no area: all at one place, or all on
    one line. Faces flattened among points that span a plane are found only as the guides grow."""
    if diagonal == 0:
        sys.exit(f"The mesh {path} is 0 units across: all its points lie at one place, and nothing grows on it")
    origin = points[0]

    def offset(point):
        return [a - b for a, b in zip(point, origin)]

    # The farthest point from the first lies more than a quarter of the diagonal from it: the line runs to such a one.
    # Points within a billionth of the diagonal of it lie on it but for the rounding of their numbers.
    along = next(d for d in map(offset, points) if math.hypot(*d) > diagonal / 4)
    least = 1e-9 * diagonal * math.hypot(*along)

    def leaves_line(d):
        return math.hypot(d[1] * along[2] - d[2] * along[1], d[2] * along[0] - d[0] * along[2],
                          d[0] * along[1] - d[1] * along[0]) > least

    if not any(map(leaves_line, map(offset, points))):
        sys.exit(f"The mesh {path} has no area: all its points lie on one line, and nothing grows on it")


def say_mesh_scale(suited, used):
    """Says the scale taken from the mesh's size, and what it costs when the scale had to be held to its range."""
    diagonal = suited * GROOM_DIAGONAL
    if math.isclose(suited, used, rel_tol=1e-6):
        print(f"Scale {used:g}, for a mesh {diagonal:g} units across (pass --scale to choose another)", flush=True)
        return
    ratio = used / suited if suited > 0 else math.inf
    off = f"{ratio:.3g} times too long" if ratio > 1 else f"{1 / ratio:.3g} times too short"
    print(
        f"The mesh is {diagonal:g} units across, which asks for scale {suited:g}, beyond {SMALLEST_SCALE:g} to "
        f"{LARGEST_SCALE:g}: using {used:g}, so the hair is {off} for it; a mesh "
        f"{SMALLEST_SCALE * GROOM_DIAGONAL:g} to {LARGEST_SCALE * GROOM_DIAGONAL:g} units across suits every scale",
        flush=True,
    )


def count_strands(nodes):
    """The strands of the curves nodes of a render's dump: the header of each num_points array gives its length. Read a
    block of whole lines at a time, so that the stage can say meanwhile that it goes on."""
    header = re.compile(rb"^  num_points (\d+) 1 ", re.MULTILINE)
    count, rest = 0, b""
    with open(nodes, "rb") as dump:
        while block := dump.read(1 << 22):
            block = rest + block
            end = block.rfind(b"\n") + 1
            count += sum(int(length) for length in header.findall(block, 0, end))
            rest = block[end:]
    return count + sum(int(length) for length in header.findall(rest))


def say_if_held(option, asked, used):
    """A value beyond its range is held to the range's end: say which is used."""
    if not math.isclose(asked, used, rel_tol=1e-6):
        print(f"{option} {asked:g} is out of range: using {used:g}", flush=True)


def base_element(path):
    """The first element of a groom's stack, the object that it grows on; None where the file does not read so."""
    try:
        stack = ElementTree.parse(path).getroot().find("Stack")
    except (ElementTree.ParseError, OSError):
        return None
    return next(iter(stack), None) if stack is not None else None


def takes_another_base(base):
    """Whether a groom's base is optional, as the plug-in reads the flag: a groom that reads spells it so."""
    return base.get("optional") in ("true", "1")


def shown(name):
    """A name with each character that hides what it reads as (a control, a line break, a character that shows nothing
    or turns the direction of the text) written as its code, as no groom's name holds one; None when it holds none."""
    hidden = {"Cc", "Cf", "Zl", "Zp"}
    # A joiner or non-joiner may spell the letters or emoji around it: the picker tells whether it does.
    is_hidden = lambda c: unicodedata.category(c) in hidden and c not in "\u200c\u200d"
    if not any(is_hidden(c) for c in name):
        return None
    return "".join(f"\\u{ord(c):04x}" if is_hidden(c) else c for c in name)


def offered_grooms(picker):
    """The grooms that the picker lets one choose, for what is selected."""
    return [caption for gadget, caption in picker.buttons().items() if gadget >= FIRST_GROOM_BUTTON]


def open_groom(groom, has_mesh):
    """The picker on the groom's folder, and the groom's name. A groom that cannot grow is said in one
    line, before any mesh is read."""
    host.deselect_all()
    host.call_command(GROOM_PICKER)
    picker = host.dialog("Select Groom")
    # A groom file, or the name of one in the picker's folder, with or without its extension.
    if groom.endswith(".plgroom"):
        if Path(groom).is_file():
            picker[DIRECTORY_FIELD] = str(Path(groom).resolve().parent)
        elif Path(groom).name != groom:
            sys.exit(f"There is no groom file {groom}")
    name = Path(groom).name.removesuffix(".plgroom")
    # A groom file says why for itself, with its name; a name alone is refused as it stands.
    if not (groom.endswith(".plgroom") and Path(groom).is_file()) and (escaped := shown(name)) is not None:
        sys.exit(f"There is no groom {escaped}: a groom's name holds no control character, none that shows nothing and "
                 "none that turns the direction of the text")
    grooms = offered_grooms(picker)
    if name not in grooms:
        if (Path(picker[DIRECTORY_FIELD]) / f"{name}.plgroom").is_file():
            # Nothing is selected yet, and every groom that reads suits that: the plug-in has said in one line, naming
            # the file, why this one cannot be read.
            sys.exit(1)
        offered = f"; there are {', '.join(grooms[:-1])} and {grooms[-1]}" if len(grooms) > 1 else ""
        offered = f"; there is {grooms[0]}" if len(grooms) == 1 else offered
        sys.exit(f"The groom {groom} is unknown{offered}")
    base = base_element(Path(picker[DIRECTORY_FIELD]) / f"{name}.plgroom")
    kind = base.tag if base is not None else ""
    # The picker makes only spheres and curves.
    if kind in ("PolygonMesh", "PolylineMesh"):
        if not takes_another_base(base):
            sys.exit(f"The groom {groom} grows only on the mesh that it keeps, which it cannot make")
        if not has_mesh:
            sys.exit(f"The groom {groom} grows on a mesh, which it cannot make: give one with --mesh FILE.obj")
    own = {"Sphere": "sphere", "Curves": "curves"}.get(kind)
    if has_mesh and own and not takes_another_base(base):
        sys.exit(f"The groom {groom} grows only on its own {own}, not on a mesh: leave out --mesh")
    return picker, name


def fit_groom(picker, name, groom, mesh):
    """Says in one line why a groom that reads does not grow on the mesh selected for it."""
    if name in offered_grooms(picker):
        return
    base = base_element(Path(picker[DIRECTORY_FIELD]) / f"{name}.plgroom")
    if base is not None and base.tag not in BASE_KINDS:
        sys.exit(f"The groom {groom} cannot be grown: its stack begins with {base.tag}, which is no object")
    sys.exit(f"The groom {groom} does not grow on the mesh {mesh}")


def set_sliders(picker, scale, detail):
    picker[SCALE_SLIDER] = scale
    picker[DETAIL_SLIDER] = detail


def grow(picker, name):
    """The hair object of the groom; a stage that fails is not said to be done."""
    print("While the groom grows, the viewport shows its Viewport Share of the render's strands", flush=True)
    with stage(f"Growing the groom {name}"):
        picker.click(name)
        picker.click("Create")
        hair = host.active_object()
        if hair is None or hair.type != HAIR_OBJECT:
            # The plug-in has said on the console why the groom did not grow.
            sys.exit(1)
        # A modifier that fails leaves the hair failed: this raises, naming it and why, and the run ends there.
        host.evaluate()
    return hair


def show_render_strands(hair):
    """The viewport shows a share of the strands while an artist works; the picture shows all of them."""
    for modifier in hair.children:
        if modifier.type == HAIR_FROM_GUIDES:
            modifier["Use Render Count in Viewport"] = True


def main():
    script_start = time.perf_counter()
    arguments = parse_arguments()
    prepare_out(arguments.out)
    picker, name = open_groom(arguments.groom, bool(arguments.mesh))
    scale = select_mesh(arguments.mesh) if arguments.mesh else 1.0
    if arguments.mesh:
        fit_groom(picker, name, arguments.groom, arguments.mesh)
    held = min(max(arguments.scale or scale, SMALLEST_SCALE), LARGEST_SCALE)
    if arguments.scale:
        say_if_held("--scale", arguments.scale, held)
    elif arguments.mesh:
        say_mesh_scale(scale, held)
    set_sliders(picker, held, arguments.detail)
    say_if_held("--detail", arguments.detail, picker[DETAIL_SLIDER])
    hair = grow(picker, name)
    show_render_strands(hair)
    print("In the viewport, now with every strand of the render:", flush=True)
    host.call_command(PRINT_HAIR_SUMMARY)
    # The stages that follow only pass the grown stack on: its modifiers compute again, but say nothing new.
    host.call_command(REPORT_COMPUTES, REPORT_OFF)

    picture, nodes, archive = (arguments.out / name for name in ("groom.png", "groom.arnold.txt", "groom.abc"))
    host.deselect_all()
    with stage(f"Drawing {picture}"):
        host.draw(str(picture))
    with stage(f"Writing the Arnold nodes {nodes}") as done:
        host.render(str(nodes), "Arnold")
        done(f"{nodes.stat().st_size} bytes")
    # With nothing selected, the Alembic saver writes every hair object, with its render strands.
    with stage(f"Writing the archive {archive}") as done:
        host.save(str(archive))
        done(f"{archive.stat().st_size} bytes")
    with stage(f"Counting the strands in {nodes}") as done:
        strand_count = count_strands(nodes)
        done(f"{strand_count} strands")
    if strand_count == 0:
        sys.exit(f"The groom {arguments.groom} grew no strands")
    print(f"Strands that reached Arnold: {strand_count}")
    print(f"Wrote {picture}, {nodes} and {archive}; the whole run took {run_seconds(script_start):.2f} s")


# While the groom grows, each modifier says on the console when it starts and ends, with its strands and time.
host.call_command(REPORT_COMPUTES)
try:
    main()
finally:
    host.call_command(REPORT_COMPUTES, REPORT_OFF)
