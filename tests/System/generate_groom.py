"""A stack made by hand, generated as a groom and picked again, grows the same strands; at half the scale on a sphere
of half the size, half of them."""

import math
import tempfile

import host

GENERATE_GROOM, SELECT_GROOM = 1050485, 1050483
USE_RENDER_COUNT, MAKE_SPLINE = 2006, (1050886, 1)
CREATE_CLUMPS = 3000


def strands(hair):
    """The world points of the hair's render strands, through a spline of them."""
    hair.children[1][USE_RENDER_COUNT] = True
    hair.select()
    host.call_command(*MAKE_SPLINE)
    spline = host.find(hair.name + " as Spline")
    points = spline.points
    spline.delete()
    return points


def add_sphere(radius):
    sphere = host.add_object("Sphere")
    sphere["Radius"] = radius
    return sphere


def pick(folder, name, base, scale=1.0):
    host.deselect_all()
    base.select()
    host.call_command(SELECT_GROOM)
    picker = host.dialog("Select Groom")
    picker[2001] = folder
    picker[2003] = scale
    picker.click(name)
    picker.click("Create")
    return host.active_object()


ball = add_sphere(40)
hair = host.add_object("Plumara Hair", name="Hand")
guides = host.add_object("Guides from Mesh", parent=hair)
guides["Distribution Mesh"], guides["Count"], guides["Length"], guides["Point Count"] = ball, 60, 12, 10
host.add_object("Hair from Guides", parent=hair)["Render Count"] = 1500
clump = host.add_object("Clump", parent=hair)
clump["Amount"] = 0.75
# A channel made without a map: the clump writes each strand's clump into it.
clump["Add Clump Index Channel"] = True
curl = host.add_object("Curl", parent=hair)
curl["Waveform"], curl["Magnitude"] = "Helix", 1.5
curl["Magnitude Ramp"] = [(0, 0.25), (0.5, 1), (1, 0.5)]
host.add_object("Frizz", parent=hair)["Amount"] = 4
clump.press(CREATE_CLUMPS)
made = strands(hair)
assert len(made) > 1000, len(made)

with tempfile.TemporaryDirectory() as folder:
    hair.select()
    host.call_command(GENERATE_GROOM)
    generate = host.dialog("Generate Groom")
    generate[2000], generate[2001], generate[2003] = "Hand", folder, True
    generate.click("Generate")
    assert not generate.is_open, host.messages()

    hair.delete()
    ball.delete()
    picked = pick(folder, "Hand", add_sphere(40))
    assert picked.name == "Hand", picked.name
    assert strands(picked) == made, "the picked groom grows other strands"

    # Half the groom on half the sphere.
    host.new_document()
    half = strands(pick(folder, "Hand", add_sphere(20), scale=0.5))
    assert len(half) == len(made), (len(half), len(made))
    worst = max(math.dist(point, [0.5 * x for x in whole]) for point, whole in zip(half, made))
    assert worst < 1e-4 * 40, f"half the groom is off by {worst}"
