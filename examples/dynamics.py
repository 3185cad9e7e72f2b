"""Shakes a furry ball beside a still one for 48 frames and lets the dynamics modifier swing its fur: pictures of some of
the frames, and the fur's animation as an Alembic archive, which is then opened again as baked hair and played back.
"""

import argparse
import sys
import time
from pathlib import Path

import host

GROOM_PICKER = "Add Groom..."
GUIDES_FROM_MESH = 1050342
HAIR_FROM_GUIDES = 1050343
DYNAMICS = 1051378
BAKED_HAIR = 1051134
ANIMATION_CACHE = 1050879
POSITION = 903
COLLISION_OBJECTS = "Collision Objects"

FRAMES = 48
BALL_RADIUS, COLLIDER_RADIUS = 50, 40
# The collider's surface lies this far beyond the ball's, and the ball swings this far to either side: at its nearest,
# the gap is narrower than the fur is long (8).
GAP, SHAKE = 16, 12
HAIR_COUNT = 15000
PICTURE_FRAMES = (0, 4, 8, 12, 16, 24, 36, 47)


def parse_arguments():
    parser = argparse.ArgumentParser(prog="dynamics.py", description=__doc__)
    parser.add_argument("--out", metavar="DIR", type=Path, default=Path("out"))
    return parser.parse_args()


def make_scene():
    """The furry ball, shaken along x for the first half second and still after, and the collider at its side."""
    document = host.document()
    document["Maximum Time"] = FRAMES - 1
    settings = host.render_settings()
    settings["From"], settings["To"] = 0, FRAMES - 1

    ball = host.add_object("Sphere", name="Ball")
    ball["Radius"] = BALL_RADIUS
    ball["Segments"] = 32
    shake = [(0, (0, 0, 0))]
    for k, frame in enumerate(range(3, 25, 3)):
        shake.append((frame, (-SHAKE if k % 2 == 0 else SHAKE, 0, 0)))
    shake.append((27, (0, 0, 0)))
    ball.animate(POSITION, shake)

    collider = host.add_object("Sphere", name="Collider")
    collider["Radius"] = COLLIDER_RADIUS
    collider["Segments"] = 32
    collider[POSITION] = (BALL_RADIUS + GAP + COLLIDER_RADIUS, 0, 0)

    ball.select()
    host.call_command(GROOM_PICKER)
    picker = host.dialog("Select Groom")
    picker.click("Fur")
    picker.click("Create")
    hair = host.active_object()

    # The guides swing, and the hair follows them.
    dynamics = host.add_object(DYNAMICS, parent=hair)
    guides = next(child for child in hair.children if child.type == GUIDES_FROM_MESH)
    dynamics.arrange(after=guides)
    dynamics[COLLISION_OBJECTS] = [collider]
    # The script's parameters are the modifier's attributes. Stiff fur under light gravity stands, and swings.
    dynamics["gravity"] = 150.0
    dynamics["bendStiffness"] = 0.9
    dynamics["damping"] = 0.1
    # Fewer strands than a render would have keep the archive small; the animation is the guides'.
    strands = next(child for child in hair.children if child.type == HAIR_FROM_GUIDES)
    strands["Render Count"] = strands["View Count"] = HAIR_COUNT
    return hair, collider


def set_camera():
    """From the front and a little above, where the fur's fall down the y axis and the gap to the collider both show."""
    host.set_view(480, 360)
    host.look_at((BALL_RADIUS, 90, 330), (BALL_RADIUS, -10, 0))


def play(out):
    """Plays the frames in order, as the simulation needs, and draws some of them."""
    pictures = []
    set_camera()
    host.deselect_all()
    for frame in range(FRAMES):
        host.set_frame(frame)
        if frame in PICTURE_FRAMES:
            picture = out / f"dynamics_{frame:02d}.png"
            host.draw(str(picture))
            pictures.append(picture)
        if sys.stdout.isatty():
            print(f"\rFrame {frame + 1}/{FRAMES}", end="", flush=True)
        elif (frame + 1) % 8 == 0:
            print(f"Frame {frame + 1}/{FRAMES}", flush=True)
    if sys.stdout.isatty():
        print()
    return pictures


def main():
    arguments = parse_arguments()
    arguments.out.mkdir(parents=True, exist_ok=True)
    start = time.perf_counter()
    make_scene()
    pictures = play(arguments.out)

    archive = arguments.out / "dynamics.abc"
    options = host.saver_options("abc")
    options["Start"], options["End"] = 0, FRAMES - 1
    host.save(str(archive))

    # Opened again, the archive is a hair object with baked hair; an animation cache on it plays the frames back.
    try:
        host.open(str(archive))
    except Exception as error:
        sys.exit(f"Wrote {len(pictures)} pictures and {archive}, which does not open: {error}")
    baked = [node for node in host.objects() if node.type == BAKED_HAIR]
    if not baked:
        sys.exit(f"{archive} did not load as baked hair")
    cache = host.add_object(ANIMATION_CACHE, parent=baked[0].parent)
    cache["Cache File"] = str(archive)
    set_camera()
    host.deselect_all()
    replayed = []
    for frame in (6, FRAMES - 1):
        host.set_frame(frame)
        replayed.append(arguments.out / f"dynamics_loaded_{frame:02d}.png")
        host.draw(str(replayed[-1]))
    if replayed[0].read_bytes() == replayed[1].read_bytes():
        sys.exit(f"{archive} holds no animation")
    print(f"{archive} loads back as baked hair, and plays back: {replayed[0].name}, {replayed[1].name}")

    seconds = time.perf_counter() - start
    print(f"Wrote {len(pictures)} pictures ({pictures[0].name} to {pictures[-1].name}) and {archive} in {seconds:.1f} s")


main()
