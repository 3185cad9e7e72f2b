"""Resolve Collisions with Preserve Rotations on: a value set and set back at the same frame gives the same strands
again, however often, at the first frame and at the next, which carries the push of the frame before; and the stack
generated as a groom and picked at the first frame grows the same strands."""

import math
import tempfile

import host

GENERATE_GROOM, SELECT_GROOM = 1050485, 1050483

ball = host.add_object("Sphere", name="Ball")
ball["Radius"] = 50
wall = host.add_object("Sphere", name="Wall")
wall["Radius"], wall["Position"] = 30, (0, 70, 0)
hair = host.add_object("Plumara Hair", name="Hair")
guides = host.add_object("Guides from Mesh", parent=hair)
guides["Distribution Mesh"], guides["Length"], guides["Count"], guides["Point Count"] = ball, 40, 200, 12
# The strands grow into the wall, and Resolve Collisions turns them out of it.
collisions = host.add_object("Resolve Collisions", parent=hair)
collisions["Collision Objects"] = [wall]
assert collisions["Preserve Rotations"] is True
host.add_object("Curves from Strands", parent=hair)


def points(hair=hair):
    """The points of the curves that the hair's stack ends in."""
    host.evaluate()
    [spline] = [o for o in host.objects() if o.type_name == "Spline" and o.parent.parent == hair]
    return spline.points


def largest_move(a, b):
    assert len(a) == len(b), (len(a), len(b))
    return max(math.dist(p, q) for p, q in zip(a, b))


collisions["Enabled"] = False
fallen = points()
collisions["Enabled"] = True
first = points()
assert largest_move(first, fallen) > 1, "the strands are turned out of the ball"
for round in range(3):
    guides["Length"] = 40.0001
    points()
    guides["Length"] = 40
    move = largest_move(first, points())
    assert move == 0, f"round {round} moved the strands by {move}"

host.set_frame(1)
second = points()
for round in range(3):
    guides["Length"] = 40.0001
    points()
    guides["Length"] = 40
    move = largest_move(second, points())
    assert move == 0, f"frame 1, round {round} moved the strands by {move}"

host.set_frame(0)
assert largest_move(first, points()) == 0, "back at frame 0, the strands are those of a fresh start"

with tempfile.TemporaryDirectory() as folder:
    hair.select()
    host.call_command(GENERATE_GROOM)
    generate = host.dialog("Generate Groom")
    generate[2000], generate[2001], generate[2003] = "Walled", folder, True
    generate.click("Generate")
    assert not generate.is_open, host.messages()
    hair.delete()
    host.deselect_all()
    ball.select()
    host.call_command(SELECT_GROOM)
    picker = host.dialog("Select Groom")
    picker[2001] = folder
    picker.click("Walled")
    picker.click("Create")
    picked = host.active_object()
    # A groom keeps no links to other objects: the artist links the wall again.
    [picked_collisions] = [o for o in picked.children if o.type_name == "Resolve Collisions"]
    picked_collisions["Collision Objects"] = [wall]
    host.add_object("Curves from Strands", parent=picked)
    move = largest_move(first, points(picked))
    assert move == 0, f"the picked groom grows strands off by {move}"
print("same frame, same strands")
