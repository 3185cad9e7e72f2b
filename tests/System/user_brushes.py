"""User brushes are chosen from a script by label or by number, as any other choice is; only brush files are brushes.
usage: plumara-host user_brushes.py SOURCE_DIR"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import host

ROOT = pathlib.Path(sys.argv[1])


def expect_refused(node, name, value):
    try:
        node[name] = value
    except host.Error as error:
        return str(error)
    raise AssertionError(f"{name} took {value!r}")


def user_brush_editor():
    hair = host.add_object("Plumara Hair")
    guides = host.add_object("Guides from Mesh", parent=hair)
    guides["Distribution Mesh"] = host.add_object("Sphere")
    edit = host.add_object("Edit Guides", parent=hair)
    edit["Editing Mode"] = "Brush"
    edit["Brush Type"] = "User"
    return edit


with tempfile.TemporaryDirectory() as folder:
    # The simulator's folder and the brushes' may be one: the variable names both.
    shipped = ROOT / "res/scripts"
    for script in (shipped / "UserBrushes").glob("*.py"):
        shutil.copy(script, folder)
    shutil.copy(shipped / "Ruvo/HairSimulator.py", folder)
    os.environ["PLUMARA_SCRIPTS_DIR"] = folder

    edit = user_brush_editor()
    assert edit["User Brush"] == -1, edit["User Brush"]
    # Straighten sets no BrushName and takes its file's name.
    for number, label in enumerate(["Push", "Straighten"]):
        edit["User Brush"] = label
        assert edit["User Brush"] == number, (label, edit["User Brush"])
        edit["User Brush"] = -1
        edit["User Brush"] = number
        assert edit["User Brush"] == number, (number, edit["User Brush"])
    edit["User Brush"] = "None"
    assert edit["User Brush"] == -1
    assert "HairSimulator" in expect_refused(edit, "User Brush", "HairSimulator")
    expect_refused(edit, "User Brush", 2)

    # A brush added to the folder is there after a reload.
    (pathlib.Path(folder) / "Lift.py").write_text("def Evaluate(editor, parameters, direction, strength, strands):\n"
                                                  "    return True\n")
    # A reload keeps the chosen brush, though the new one comes before it; a brush taken away is chosen no more.
    edit["User Brush"] = "Straighten"
    edit.press("Reload User Brushes")
    assert edit["User Brush"] == 2, edit["User Brush"]
    edit["User Brush"] = "Lift"
    assert edit["User Brush"] == 0, edit["User Brush"]
    (pathlib.Path(folder) / "Lift.py").unlink()
    edit.press("Reload User Brushes")
    assert edit["User Brush"] == -1, edit["User Brush"]

# The host makes a node for each undo step, at each parameter write: the folder is read once all the same, and a file
# that is no brush is said once, in one line that names it and says why.
with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as scripts:
    shutil.copy(ROOT / "res/scripts/UserBrushes/Push.py", folder)
    shutil.copy(ROOT / "res/scripts/Ruvo/HairSimulator.py", folder)
    # Not among the brushes, which are every script of their folder.
    script = pathlib.Path(scripts) / "writes.py"
    script.write_text(
        "import host\n"
        "hair = host.add_object('Plumara Hair')\n"
        "guides = host.add_object('Guides from Mesh', parent=hair)\n"
        "guides['Distribution Mesh'] = host.add_object('Sphere')\n"
        "edit = host.add_object('Edit Guides', parent=hair)\n"
        "edit['Editing Mode'] = 'Brush'\n"
        "edit['Brush Type'] = 'User'\n"
        "for size in range(10, 22):\n"
        "    edit['Brush Size'] = size\n"
        "edit['User Brush'] = 'Push'\n"
        "host.evaluate()\n")
    environment = dict(os.environ, PLUMARA_SCRIPTS_DIR=folder)
    run = subprocess.run([os.readlink("/proc/self/exe"), script], capture_output=True, text=True, env=environment)
    assert run.returncode == 0, (run.stdout, run.stderr)
    said = [line for line in run.stdout.splitlines() if "HairSimulator.py" in line]
    assert len(said) == 1 and "five arguments" in said[0], run.stdout
print("user brushes: ok")
