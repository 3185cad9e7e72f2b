import host

ball = host.add_object("Sphere", name="Ball")
ball["Radius"] = 50
hair = host.add_object("Plumara Hair", name="Curls")
guides = host.add_object("Guides from Mesh", parent=hair)
guides["Distribution Mesh"], guides["Length"], guides["Point Count"] = ball, 20, 30
host.add_object("Hair from Guides", parent=hair)["Render Count"] = 50000
host.add_object("Curl", parent=hair)["Magnitude"] = 2
host.save("curls.abc")
host.draw("curls.png")
