"""The modifiers that carry their push or swing from frame to frame give at a frame the strands that stepping to it
gave, when an edit of the modifier itself is undone there, and in a render of that frame."""

import math
import tempfile
from pathlib import Path

import arnold_dump
import host

# Each modifier, with a value of its own to edit and undo.
CASES = [
    ("Oscillator", "Inertia", 0.7),
    ("Resolve Collisions", "Angle Step", 0.02),
    ("Push Away from Surface", "Distance", 3.0),
]


def make_scene(kind):
    host.new_document()
    ball = host.add_object("Sphere", name="Ball")
    ball["Radius"] = 50
    ball.animate("Position", [(0, (0, 0, 0)), (10, (0, 30, 20))])
    wall = host.add_object("Sphere", name="Wall")
    wall["Radius"] = 30
    wall.animate("Position", [(0, (0, 70, 0)), (10, (0, 60, 10))])
    hair = host.add_object("Plumara Hair", name="Hair")
    guides = host.add_object("Guides from Mesh", parent=hair)
    guides["Distribution Mesh"], guides["Length"], guides["Count"], guides["Point Count"] = ball, 40, 100, 8
    modifier = host.add_object(kind, parent=hair)
    if kind == "Oscillator":
        modifier["Inertia"] = 0.5
    else:
        modifier["Collision Objects"] = [wall]
    if kind == "Push Away from Surface":
        modifier["Preserve State"], modifier["Recovery Rate"] = True, 0.0
    host.add_object("Curves from Strands", parent=hair)
    return modifier


def points():
    host.evaluate()
    [spline] = [o for o in host.objects() if o.type_name == "Spline"]
    return [tuple(p) for p in spline.points]


def largest_move(a, b):
    assert len(a) == len(b), (len(a), len(b))
    return max(math.dist(p, q) for p, q in zip(a, b))


def step_to(frame):
    for f in range(0, frame + 1):
        host.set_frame(f)
        strands = points()
    return strands


def rendered_strands(folder):
    """The points of the rendered curves in world space, strand by strand."""
    path = Path(folder) / "nodes.txt"
    host.render(str(path), "Arnold")
    host.render_settings()["Renderer"] = 0
    (curves,) = [node for node in arnold_dump.read(str(path)) if node.entry == "curves"]
    m = curves["matrix"][0]
    linear = curves["basis"] == "linear"
    strands, start = [], 0
    for count in curves["num_points"]:
        run = curves["points"][start : start + count] if linear else curves["points"][start + 1 : start + count - 1]
        start += count
        # The renderer's space turns z the other way.
        strands.append([(p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12],
                         p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                         -(p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14])) for p in run])
    return strands


def render_gap(viewport, folder):
    """How far the render's strands are from the viewport's, each matched by its root."""
    rendered = rendered_strands(folder)
    per = len(rendered[0])
    assert len(viewport) == per * len(rendered), (len(viewport), per, len(rendered))
    gaps = []
    for i in range(0, len(viewport), per):
        strand = viewport[i : i + per]
        match = min(rendered, key=lambda r: math.dist(r[0], strand[0]))
        gaps.append(max(math.dist(p, q) for p, q in zip(strand, match)))
    return max(gaps)


with tempfile.TemporaryDirectory() as folder:
    for kind, key, value in CASES:
        modifier = make_scene(kind)
        fresh = points()
        stepped = step_to(5)
        assert largest_move(stepped, fresh) > 1, f"{kind}: the strands move over the frames"
        assert render_gap(stepped, folder) < 1e-3, f"{kind}: the render of frame 5 gives the viewport's strands"

        old = modifier[key]
        modifier[key] = value
        assert largest_move(points(), stepped) > 0, f"{kind}: the edit changes the strands"
        host.undo()
        assert modifier[key] == old
        move = largest_move(points(), stepped)
        assert move == 0, f"{kind}: undone at frame 5, the edit moved the strands by {move}"
        host.set_frame(6)
        after_undo = points()
        move = largest_move(after_undo, step_to(6))
        assert move == 0, f"{kind}: frame 6 after the undo is {move} off frame 6 stepped to"
