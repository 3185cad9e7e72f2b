"""What the Alembic saver writes reads back as what was saved, through every way an archive comes in: opened as a scene,
imported, as the file of Baked Hair, and played back through an Animation Cache, mirrored in Z or not. Hair that has
nothing to save is refused, saying so, and the archive already at the path stays. The hair below a selected group is
saved. usage: plumara-host saved_hair.py"""

import math
import tempfile
from pathlib import Path

import arnold_dump
import host
from host_checks import raises


def make(kind, group=False):
    """A hair object on a sphere: guides alone, hair, hair through a converter, or nothing at all."""
    host.new_document()
    ball = host.add_object("Sphere", name="Ball")
    ball["Radius"] = 50
    parent = host.add_object("Null", name="Group") if group else None
    hair = host.add_object("Plumara Hair", name="Fur", parent=parent)
    if kind != "empty":
        guides = host.add_object("Guides from Mesh", parent=hair)
        guides["Distribution Mesh"], guides["Count"], guides["Point Count"] = ball, 30, 3
    if kind in ("hair", "Curves from Strands", "Mesh from Strands"):
        host.add_object("Hair from Guides", parent=hair)["Render Count"] = 200
    if kind in ("Curves from Strands", "Mesh from Strands"):
        host.add_object(kind, parent=hair)
    host.evaluate()
    return hair


def rendered_strands(folder):
    """The curves of the render: their point counts and points, in the order the renderer got them."""
    path = folder / "nodes.txt"
    host.render(str(path), "Arnold")
    (curves,) = [node for node in arnold_dump.read(str(path)) if node.entry == "curves"]
    return list(curves["num_points"]), list(curves["points"])


def same_strands(found, expected):
    assert found[0] == expected[0], (len(found[0]), len(expected[0]))
    assert len(found[1]) == len(expected[1])
    for a, b in zip(found[1], expected[1]):
        assert all(math.isclose(x, y, rel_tol=1e-5, abs_tol=1e-4) for x, y in zip(a, b)), (a, b)


def read_back(path, folder):
    """The strands of the archive, read in each way an archive comes in."""
    host.new_document()
    host.open(str(path))
    yield "open", rendered_strands(folder)
    host.new_document()
    host.import_file(str(path))
    yield "import_file", rendered_strands(folder)
    host.new_document()
    hair = host.add_object("Plumara Hair", name="Baked")
    host.add_object("Baked Hair", parent=hair)["File 1"] = str(path)
    host.evaluate()
    yield "Baked Hair", rendered_strands(folder)


with tempfile.TemporaryDirectory() as name:
    folder = Path(name)
    make("hair")
    expected = rendered_strands(folder)
    assert len(expected[0]) > 150 and set(expected[0]) == {5}, (len(expected[0]), set(expected[0]))

    for kind in ("hair", "Curves from Strands", "Mesh from Strands"):
        path = folder / f"{kind}.abc"
        make(kind)
        host.save(str(path))
        for way, strands in read_back(path, folder):
            print(f"{kind} through {way}: {len(strands[0])} strands")
            same_strands(strands, expected)

    # A good archive stays where a save that has nothing to write was refused.
    kept = folder / "kept.abc"
    make("hair")
    host.save(str(kept))
    good = kept.read_bytes()
    for kind, said in [("guides", "Fur has no hair to save at frame 0"), ("empty", "Fur has no hair to save")]:
        make(kind)
        raises(lambda: host.save(str(kept)), said)
        assert kept.read_bytes() == good, kind
        raises(lambda: host.save(str(folder / f"{kind}.abc")), said)
        assert not (folder / f"{kind}.abc").exists(), kind

    # The hair below a selected group is the group's to save.
    make("hair", group=True)
    host.deselect_all()
    host.find("Group").select()
    grouped = folder / "grouped.abc"
    host.save(str(grouped))
    host.new_document()
    host.open(str(grouped))
    same_strands(rendered_strands(folder), expected)
    make("hair", group=True)
    host.deselect_all()
    host.find("Ball").select()
    raises(lambda: host.save(str(folder / "ball.abc")), "Selected object(s) do not contain Plumara Hair.")

    # Saved mirrored in Z or not, with the global transform or without, an archive plays back through an Animation
    # Cache, on the Baked Hair that it opens as, as the strands that were saved.
    make("hair")
    host.add_object("Curl", parent=host.find("Fur")).animate("Magnitude", [(0, 0.0), (2, 5.0)])
    frames = {}
    for frame in (0, 2):
        host.set_frame(frame)
        frames[frame] = rendered_strands(folder)
    options = host.saver_options("abc")
    options["Start"], options["End"] = 0, 2
    for mirror, transform in [(True, True), (False, True), (True, False)]:
        options["Mirror Z"], options["Apply Global Transform"] = mirror, transform
        make("hair")
        host.add_object("Curl", parent=host.find("Fur")).animate("Magnitude", [(0, 0.0), (2, 5.0)])
        path = folder / f"animated_{mirror}_{transform}.abc"
        host.save(str(path))
        host.new_document()
        host.open(str(path))
        (baked,) = [node for node in host.objects() if node.type_name == "Baked Hair"]
        host.set_frame(0)
        print(f"mirror {mirror}, global transform {transform}: Baked Hair")
        same_strands(rendered_strands(folder), frames[0])
        host.add_object("Animation Cache", parent=baked.parent)["Cache File"] = str(path)
        for frame in (0, 2):
            host.set_frame(frame)
            print(f"mirror {mirror}, global transform {transform}: Animation Cache at frame {frame}")
            same_strands(rendered_strands(folder), frames[frame])
    options["Mirror Z"], options["Apply Global Transform"] = True, True

print("saved hair reads back")
