"""Combs, cuts and clumps the fur of a ball with the guide tools, as a hand would in the viewport, and writes a picture
of the groom before and after.
"""

import argparse
from pathlib import Path

import host

GROOM_PICKER = "Add Groom..."
GUIDES_FROM_MESH = 1050342
HAIR_FROM_GUIDES = 1050343
EDIT_GUIDES = 1050454
CLUMP = 1050530

# The edit-guides modifier's buttons: the brush mode, and the comb and cut brushes.
BRUSH_MODE, COMB_BRUSH, CUT_BRUSH = 5003, 5024, 5027
BRUSH_SIZE, BRUSH_STRENGTH = 2605, 2606

# The clump modifier's creation method, and its button that makes the clumps.
CLUMP_CREATE_METHOD, FROM_GUIDES, CREATE_CLUMPS = 2201, 2, 3000

BALL_RADIUS = 50


def parse_arguments():
    parser = argparse.ArgumentParser(prog="comb.py", description=__doc__)
    parser.add_argument("--out", metavar="DIR", type=Path, default=Path("out"))
    return parser.parse_args()


def make_groom():
    """A furry ball with an edit-guides modifier on its guides."""
    ball = host.add_object("Sphere", name="Ball")
    ball["Radius"] = BALL_RADIUS
    ball["Segments"] = 32
    ball.select()
    host.call_command(GROOM_PICKER)
    picker = host.dialog("Select Groom")
    picker.click("Fur")
    picker.click("Create")
    hair = host.active_object()
    guides = next(child for child in hair.children if child.type == GUIDES_FROM_MESH)
    edit = host.add_object(EDIT_GUIDES, parent=hair)
    edit.arrange(after=guides)
    return hair, edit


def stroke(start, end, steps=24):
    """The pixels of a straight drag."""
    return [(start[0] + (end[0] - start[0]) * k / steps, start[1] + (end[1] - start[1]) * k / steps)
            for k in range(steps + 1)]


def main():
    arguments = parse_arguments()
    arguments.out.mkdir(parents=True, exist_ok=True)
    hair, edit = make_groom()
    host.set_view(800, 600)
    host.look_at((0, 20, -260), (0, 0, 0))
    host.deselect_all()
    before = arguments.out / "comb-before.png"
    host.draw(str(before))

    # Comb the front of the ball down and to the right, in several strokes as a hand would.
    edit.select()
    edit.press(BRUSH_MODE)
    edit.press(COMB_BRUSH)
    edit[BRUSH_SIZE] = 120
    centre = host.project((0, 0, -BALL_RADIUS))
    for offset in (-60, -20, 20, 60):
        host.drag(stroke((centre[0] - 80, centre[1] + offset - 40), (centre[0] + 80, centre[1] + offset + 40)))

    # Cut the fur along the right side of the ball short.
    edit.press(CUT_BRUSH)
    edit[BRUSH_SIZE] = 50
    right = host.project((BALL_RADIUS, 0, 0))
    host.drag(stroke((right[0], right[1] - 150), (right[0], right[1] + 150)))

    # Clump the hair around its guides: a clump modifier changes nothing until its clumps are made.
    strands = next(child for child in hair.children if child.type == HAIR_FROM_GUIDES)
    clump = host.add_object(CLUMP, parent=hair)
    clump.arrange(after=strands)
    host.evaluate()
    clump[CLUMP_CREATE_METHOD] = FROM_GUIDES
    clump.press(CREATE_CLUMPS)

    host.deselect_all()
    after = arguments.out / "comb-after.png"
    host.draw(str(after))
    print(f"Wrote {before} and {after}")


main()
