"""Draws each groom on its own sphere and stores the picture as the groom file's thumbnail, which the groom picker shows.

    build/release/bin/plumara-host scripts/make_groom_thumbnails.py [--check] [GROOM.plgroom ...]

Without grooms it redraws every groom in res/grooms, and the README's picture of the groom that ./run grows by
default. Run it after changing a groom, or anything that changes how one grows or is drawn. With --check it writes
nothing, and fails, naming them, when pictures differ from what it draws now.
"""

import base64
import re
import sys
import tempfile
from pathlib import Path

import host

GROOM_PICKER = 1050483
HAIR_FROM_GUIDES = 1050343
DIRECTORY_FIELD = 2001
THUMBNAIL_SIZE = 128
README_PICTURE_SIZE = 720, 540

ROOT = Path(__file__).resolve().parent.parent
GROOMS = ROOT / "res" / "grooms"
# The default of examples/groom.py.
README_GROOM = GROOMS / "Curly.plgroom"
README_PICTURE = ROOT / "docs" / "groom.png"


def draw_groom(groom, picture, size):
    """Grows the groom on its sphere, with every render strand in the view, and draws it."""
    host.new_document()
    host.call_command(GROOM_PICKER)
    picker = host.dialog("Select Groom")
    picker[DIRECTORY_FIELD] = str(groom.parent)
    if groom.stem not in picker.buttons().values():
        sys.exit(f"The groom {groom} cannot be read")
    picker.click(groom.stem)
    picker.click("Create")
    for modifier in host.active_object().children:
        if modifier.type == HAIR_FROM_GUIDES:
            modifier["Use Render Count in Viewport"] = True
    host.deselect_all()
    host.set_view(*size)
    host.draw(str(picture))


def stored_thumbnail(groom):
    """The picture in the groom's Thumbnail element, none when it has none."""
    found = re.search(r"<Thumbnail>([^<]*)</Thumbnail>", groom.read_text())
    return base64.b64decode(found.group(1)) if found else None


def store_thumbnail(groom, png):
    """Puts the picture, as base64 text, in the groom's Thumbnail element, which comes before its Stack."""
    text = re.sub(r"\n\t<Thumbnail>[^<]*</Thumbnail>", "", groom.read_text())
    element = f"\t<Thumbnail>{base64.b64encode(png).decode('ascii')}</Thumbnail>\n"
    text, count = re.subn(r"(?m)^(?=\t<Stack>)", lambda _: element, text, count=1)
    if count != 1:
        sys.exit(f"The groom {groom} has no Stack")
    groom.write_text(text)


def main():
    arguments = sys.argv[1:]
    check = "--check" in arguments
    grooms = [Path(argument).resolve() for argument in arguments if argument != "--check"]
    redraws_readme = not grooms
    grooms = grooms or sorted(GROOMS.glob("*.plgroom"))
    stale = []
    with tempfile.TemporaryDirectory() as folder:
        picture = Path(folder) / "picture.png"
        for groom in grooms:
            draw_groom(groom, picture, (THUMBNAIL_SIZE, THUMBNAIL_SIZE))
            png = picture.read_bytes()
            if check:
                if stored_thumbnail(groom) != png:
                    stale.append(groom)
                continue
            store_thumbnail(groom, png)
            print(f"{groom.name}: {THUMBNAIL_SIZE} x {THUMBNAIL_SIZE}, {len(png)} bytes")
        if redraws_readme:
            draw_groom(README_GROOM, picture, README_PICTURE_SIZE)
            png = picture.read_bytes()
            if check:
                if not README_PICTURE.is_file() or README_PICTURE.read_bytes() != png:
                    stale.append(README_PICTURE)
            else:
                README_PICTURE.write_bytes(png)
                print(f"{README_PICTURE.relative_to(ROOT)}: {len(png)} bytes")
    if stale:
        names = [str(path.relative_to(ROOT) if path.is_relative_to(ROOT) else path) for path in stale]
        sys.exit("These pictures are not what their grooms draw now: " + ", ".join(names)
                 + ". Run scripts/make_groom_thumbnails.py and commit them.")


main()
