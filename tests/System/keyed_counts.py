"""Keys on an integer parameter give integers that follow the keys, and the hair grows with them; a key that the
parameter cannot hold is refused by its name."""

import host

ball = host.add_object("Sphere", name="Ball")
ball["Radius"] = 50
hair = host.add_object("Plumara Hair", name="Hair")
guides = host.add_object("Guides from Mesh", parent=hair)
guides["Distribution Mesh"], guides["Length"], guides["Point Count"] = ball, 20, 8
interpolated = host.add_object("Hair from Guides", parent=hair)
interpolated["Use Render Count in Viewport"] = True
host.add_object("Curves from Strands", parent=hair)


def points():
    host.evaluate()
    [spline] = [o for o in host.objects() if o.type_name == "Spline"]
    return len(spline.points)


interpolated.animate("Render Count", [(0, 1000), (10, 2000)])
guides.animate("Point Count", [(0, 4.0), (10, 8.0)])
for frame, count, point_count in ((0, 1000, 4), (5, 1500, 6), (10, 2000, 8)):
    host.set_frame(frame)
    assert interpolated["Render Count"] == count and type(interpolated["Render Count"]) is int, interpolated["Render Count"]
    assert guides["Point Count"] == point_count and type(guides["Point Count"]) is int, guides["Point Count"]
    # Hair from Guides plants about as many roots as its count asks for.
    strands = points() / point_count
    assert 0.95 * count < strands <= count, (frame, strands)

try:
    interpolated.animate("Render Count", [(0, 1000), (10, "many")])
    raise AssertionError("a text keyed on a count was taken")
except host.Error as error:
    assert '"Render Count"' in str(error), error
print("keyed counts follow their keys")
