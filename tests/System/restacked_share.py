"""Normalize deleted, switched off and brought back by a script and by the delete key: the viewport shows the share of
the stack as it stands, as a hair object built with that stack shows it, and after an undo what it showed before."""

import math

import host

ball = host.add_object("Sphere", name="Ball")
ball["Radius"] = 50


def add_groom(name, normalized):
    hair = host.add_object("Plumara Hair", name=name)
    guides = host.add_object("Guides from Mesh", parent=hair)
    guides["Distribution Mesh"], guides["Count"], guides["Point Count"] = ball, 40, 8
    strands = host.add_object("Hair from Guides", parent=hair)
    strands["Render Count"], strands["Viewport Share"] = 1000, 0.1
    host.add_object("Frizz", parent=hair)["Amount"] = 1.5
    normalize = host.add_object("Normalize", parent=hair) if normalized else None
    host.add_object("Curves from Strands", parent=hair)
    return hair, normalize


def points(hair):
    """The points of the curves that the hair's stack ends in."""
    host.evaluate()
    [spline] = [o for o in host.objects() if o.type_name == "Spline" and o.parent.parent == hair]
    return spline.points


def expect_same(a, b, what):
    assert len(a) == len(b), f"{what}: {len(a) // 8} strands where {len(b) // 8} are shown"
    move = max(math.dist(p, q) for p, q in zip(a, b))
    assert move < 1e-4, f"{what}: a strand is {move} off"


fur, normalize = add_groom("Fur", True)
plain, _ = add_groom("Plain", False)
normalized, unnormalized = points(fur), points(plain)
assert len(normalized) < 8 * 200, f"the viewport shows {len(normalized) // 8} strands of 1000"


def delete_by_key():
    host.deselect_all()
    normalize.select()
    assert host.press_key("delete")


def switch_off():
    normalize["Enabled"] = False


for name, change in (("deleted", normalize.delete), ("deleted by key", delete_by_key), ("switched off", switch_off)):
    change()
    expect_same(points(fur), unnormalized, f"Normalize {name}")
    host.undo()
    expect_same(points(fur), normalized, f"Normalize {name} and brought back")
    [normalize] = [o for o in fur.children if o.type_name == "Normalize"]
print("the viewport shows the share of the stack as it stands")
