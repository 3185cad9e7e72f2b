"""The examples of docs/scripting.md do what the page says: the host script grows and draws a groom, the dynamics
script sags the hair, the parameter file loads, the brush is chosen as the page says, and is the one that the plug-in
ships.
Usage: scripting_page.py ROOT [PART...], where a part is host, dynamics, parameters or brush; all by default."""

import os
import re
import runpy
import sys
import tempfile
from pathlib import Path

import arnold_dump
import host

ROOT = Path(sys.argv[1])
PAGE = ROOT / "docs/scripting.md"
SELECT_GROOM, GUIDES_FROM_MESH = 1050483, 1050342

blocks = re.findall(r"```python\n(.*?)```", PAGE.read_text(), re.S)
host_script, parameter_file, dynamics_script, choosing_brush, brush = blocks


def grow_fur():
    host.new_document()
    ball = host.add_object("Sphere", name="Ball")
    ball["Radius"] = 50
    host.call_command(SELECT_GROOM)
    picker = host.dialog("Select Groom")
    picker.click("Fur")
    picker.click("Create")
    hair = host.active_object()
    # The dynamics move the guides, which a tenth of the render hair shows as well as all of it.
    next(child for child in hair.children if child.name == "Hair from Guides")["Render Count"] = 25000
    return hair


def rendered_points(folder):
    host.render(str(folder / "nodes.txt"), "Arnold")
    return [point for node in arnold_dump.read(folder / "nodes.txt") if node.entry == "curves" for point in node["points"]]


def add_dynamics(hair, script=None):
    dynamics = host.add_object("Ruvo Physics", parent=hair)
    dynamics.arrange(after=next(child for child in hair.children if child.type == GUIDES_FROM_MESH))
    if script:
        dynamics["Script File"] = str(script)
    return dynamics


def check_host_script(folder):
    host.new_document()
    (folder / "example.py").write_text(host_script)
    runpy.run_path(str(folder / "example.py"))
    assert (folder / "fur.png").read_bytes().startswith(b"\x89PNG")
    assert (folder / "fur.c4d").stat().st_size > 0
    curl = host.find("Curl")
    assert curl and curl.parent.children[-1] == curl and curl["Waveform"] == 1, curl


def check_dynamics_script(folder):
    hair = grow_fur()
    before = rendered_points(folder)
    (folder / "Sag.py").write_text(dynamics_script)
    dynamics = add_dynamics(hair, folder / "Sag.py")
    dynamics["sag"] = 10.0
    host.set_frame(1)
    after = rendered_points(folder)
    assert len(after) == len(before) > 0
    fall = sum(b[1] - a[1] for a, b in zip(before, after)) / len(before)
    assert -10 < fall < -1, fall


def check_parameter_file(folder):
    hair = grow_fur()
    (folder / "parameters.py").write_text(parameter_file)
    dynamics = add_dynamics(hair)
    host.evaluate()
    assert dynamics["gravity"] == 981
    host.choose_file(str(folder / "parameters.py"))
    dynamics.press("Load...")
    assert (dynamics["gravity"], dynamics["substeps"]) == (150, 4), (dynamics["gravity"], dynamics["substeps"])


def check_brush(folder):
    # Without the brush type, the choice is refused as the page says; with it, the brush is taken.
    hair = grow_fur()
    refused = host.add_object("Edit Guides", parent=hair)
    try:
        refused["User Brush"] = "Push"
        raise AssertionError("User Brush took a value before the brush type was User")
    except host.Error as error:
        assert "disabled" in str(error), error
    namespace = {"host": host, "hair": hair}
    exec(choosing_brush, namespace)
    assert namespace["edit"]["User Brush"] == 0, namespace["edit"]["User Brush"]

    shipped = (ROOT / "res/scripts/UserBrushes/Push.py").read_text()
    compile(brush, "brush", "exec")
    for line in filter(str.strip, brush.splitlines()):
        assert line in shipped.splitlines(), line


PARTS = {
    "host": check_host_script,
    "dynamics": check_dynamics_script,
    "parameters": check_parameter_file,
    "brush": check_brush,
}

with tempfile.TemporaryDirectory() as name:
    folder = Path(name)
    os.chdir(folder)
    for part in sys.argv[2:] or PARTS:
        PARTS[part](folder)
