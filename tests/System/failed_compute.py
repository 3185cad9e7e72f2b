"""A compute that fails leaves its hair object failed: evaluating, saving, drawing and rendering it raise host.Error
naming the object, the modifier and the cause, and write nothing; a save with nothing to save and one to a folder that
cannot be written say why. usage: plumara-host failed_compute.py PLUMARA_HOST ROOT"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

import host
from host_checks import raises

PROGRAM, ROOT = sys.argv[1], Path(sys.argv[2])

RAISES_IN_A_HELPER = """RuvoDefaultParameters = ()

def helper():
    raise ValueError("broken frame")

def Evaluate(simulator, time, restart, reset, parameters, initialState):
    helper()
    return True
"""
ANSWERS_A_STRING = """RuvoDefaultParameters = ()
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    return "yes"
"""
ANSWERS_FALSE = """RuvoDefaultParameters = ()
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    return False
"""
NOT_CALLABLE = """RuvoDefaultParameters = ()
Evaluate = 3
"""
ANSWERS_ONE = """RuvoDefaultParameters = ()
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    return 1
"""
SETS_NAN = """RuvoDefaultParameters = ()
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    points = simulator.GetStrandPointsInWorldCoordinates(2)
    points[1] = type(points[1])(0.0, float("nan"), 0.0)
    simulator.SetStrandPointsInWorldCoordinates(2, 0, len(points), points)
    return True
"""
SETS_INFINITY_ON_THE_HAIR = """import quorvel_plumara
RuvoDefaultParameters = ()
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    points = simulator.GetStrandPointsInWorldCoordinates(1)
    points[3] = type(points[3])(float("inf"), 0.0, 0.0)
    simulator.GetHair().SetStrandPoints(1, points, quorvel_plumara.CoordinateSpace.Object)
    return True
"""
WORKS = """RuvoDefaultParameters = ()
def Evaluate(simulator, time, restart, reset, parameters, initialState):
    return True
"""


def failing_dynamics(folder):
    ball = host.add_object("Sphere", name="Ball")
    hair = host.add_object("Plumara Hair", name="Fur")
    host.add_object("Guides from Mesh", parent=hair)["Distribution Mesh"] = ball
    dynamics = host.add_object("Ruvo Physics", parent=hair, name="Dynamics")
    # Hair to save once the dynamics work: guides alone are not saved.
    host.add_object("Hair from Guides", parent=hair)
    for name, text, cause in [
        ("raises.py", RAISES_IN_A_HELPER, "raises.py, line 4, in helper: ValueError: broken frame"),
        ("answers.py", ANSWERS_A_STRING, "answers.py, line 2, in Evaluate: returned a str"),
        ("false.py", ANSWERS_FALSE, "false.py, line 2, in Evaluate: returned False"),
        ("not_callable.py", NOT_CALLABLE, "not_callable.py: Evaluate is an int, where a function is wanted"),
        # Only True says that the strands were moved.
        ("one.py", ANSWERS_ONE, "one.py, line 2, in Evaluate: returned an int, where True is wanted"),
        # A point that is not finite fails where it is set, or else once the script has returned.
        ("nan.py", SETS_NAN, "nan.py, line 5, in Evaluate: ValueError: strand 2, point 1 is (0, nan, 0)"),
        (
            "infinity.py",
            SETS_INFINITY_ON_THE_HAIR,
            "infinity.py, line 6, in Evaluate: ValueError: strand 1, point 3 is (inf, 0, 0)",
        ),
    ]:
        script = folder / name
        script.write_text(text)
        dynamics["Script File"] = str(script)
        host.messages()
        raises(host.evaluate, "Fur", "Dynamics", cause)
        assert any(cause in message for message in host.messages())
        assert cause in host.status(), host.status()
        for action, written in [
            (host.save, folder / "fur.abc"),
            (host.draw, folder / "fur.png"),
            (lambda path: host.render(path, "Arnold"), folder / "nodes.txt"),
        ]:
            raises(lambda: action(str(written)), "Fur", "Dynamics", cause)
            assert not written.exists(), written
        host.deselect_all()
        raises(lambda: host.save(str(folder / "all.abc")), "Fur", "Dynamics", cause)

    # A script that works again leaves the object failed no longer.
    (folder / "works.py").write_text(WORKS)
    dynamics["Script File"] = str(folder / "works.py")
    host.evaluate()
    host.save(str(folder / "fur.abc"))
    host.render(str(folder / "nodes.txt"), "Arnold")
    assert (folder / "fur.abc").stat().st_size > 0 and (folder / "nodes.txt").exists()


def converted_spline(ball):
    """A spline of five strands that another hair object makes: a curve for Guides from Curves."""
    other = host.add_object("Plumara Hair", name="Other")
    guides = host.add_object("Guides from Mesh", parent=other)
    guides["Distribution Mesh"], guides["Count"] = ball, 5
    host.add_object("Curves from Strands", parent=other)
    host.evaluate()
    [spline] = [o for o in host.objects() if o.type_name == "Spline"]
    return spline


def guides_from_mesh(count=10, linked=True, detached=False):
    def make(ball, hair):
        guides = host.add_object("Guides from Mesh", parent=hair)
        guides["Count"] = count
        if linked:
            guides["Distribution Mesh"] = ball
        guides["Detach Roots"] = detached

    return make


def guides_from_curves(listed):
    """Guides from Curves that lists nothing, a spline of five strands, one of no segments, or one since deleted."""

    def make(ball, hair):
        curves = host.add_object("Guides from Curves", parent=hair)
        if listed == "empty":
            curves["Curves"] = [host.add_object("Spline", name="Empty")]
        elif listed:
            curves["Curves"] = [converted_spline(ball)]
        if listed == "deleted":
            [other] = [o for o in host.objects() if o.name == "Other"]
            other.delete()

    return make


def baked_guides_on_no_mesh(ball, hair):
    """Guides from Mesh baked into Baked Guides, whose mesh is then unlinked."""
    guides = host.add_object("Guides from Mesh", parent=hair)
    guides["Distribution Mesh"] = ball
    host.evaluate()
    guides.press("Bake Stack to Here")
    [baked] = [o for o in host.objects() if o.type_name == "Baked Guides"]
    baked["Distribution Mesh"] = None


def adopted_guides_alone(ball, hair):
    """A stack that makes no guides of its own: Adopt External Guides only moves those that it is given."""
    host.add_object("Adopt External Guides", parent=hair)


def empty_hair(folder):
    """Hair from Guides that has too few guides to blend between, or guides on no mesh, says what its stack lacks in its
    error, and the hair object fails. Guides from Curves whose curves are all gone fails itself, saying so."""
    blender, curves = "Hair from Guides", "Guides from Curves"
    for make, failing, cause, lacks in [
        (
            guides_from_mesh(linked=False),
            blender,
            "has 0 guides and needs at least 2",
            "no mesh is linked to Guides from Mesh",
        ),
        (
            guides_from_mesh(count=0),
            blender,
            "has 0 guides and needs at least 2",
            "raise the Count of Guides from Mesh",
        ),
        (guides_from_mesh(count=1), blender, "has 1 guide and needs at least 2", "raise the Count of Guides from Mesh"),
        (guides_from_mesh(detached=True), blender, "has 0 guides", "the roots of Guides from Mesh are detached"),
        (guides_from_curves(None), blender, "has 0 guides", "no curves are listed in Guides from Curves"),
        (
            guides_from_curves("empty"),
            blender,
            "has 0 guides",
            "the curves listed in Guides from Curves have too few segments",
        ),
        (guides_from_curves("deleted"), curves, "grows no guides", "the curves listed in Guides from Curves are gone"),
        (
            guides_from_curves("converted"),
            blender,
            "has no mesh to plant its roots on",
            "set the Distribution of Hair from",
        ),
        (baked_guides_on_no_mesh, blender, "has no mesh to plant its roots on", "no mesh is linked to Baked Guides"),
        (
            adopted_guides_alone,
            blender,
            "has 0 guides",
            "no operator above makes guides, so add one, such as Guides from Mesh",
        ),
    ]:
        host.new_document()
        ball = host.add_object("Sphere", name="Ball")
        hair = host.add_object("Plumara Hair", name="Bare")
        make(ball, hair)
        host.messages()
        host.add_object("Hair from Guides", parent=hair)
        failure = f"Bare: {failing} failed: {failing} "
        text = raises(host.evaluate, failure, cause, lacks)
        # What is missing is named: without a mesh, a larger Count would not help, nor does a stack of curves have one.
        assert ("raise the Count" in text) == ("raise the Count" in lacks), text
        assert ("Guides from Mesh" in text) == ("Guides from Mesh" in lacks), text
        assert text.count("\n") == 0, text
        # Said once, as the failure of the compute.
        said = [message for message in host.messages() if cause in message]
        assert len(said) == 1, said
        for action, written in [
            (host.save, folder / "bare.abc"),
            (host.draw, folder / "bare.png"),
            (lambda path: host.render(path, "Arnold"), folder / "bare.txt"),
        ]:
            # With Arnold as the renderer too, which takes the strands of Curves from Strands in its own hair object:
            # the spline that it made stays listed, and the failure is the same.
            raises(lambda: action(str(written)), failure, cause, lacks)
            assert not written.exists(), written
        # The scene saves still, so that the set-up can be mended later; the frame is gone to without a word.
        host.save(str(folder / "bare.c4d"))
        assert (folder / "bare.c4d").stat().st_size > 0
        host.set_frame(2)

    # Guides that lie on no mesh become hair as they are.
    host.new_document()
    hair = host.add_object("Plumara Hair", name="Bare")
    guides_from_curves("converted")(host.add_object("Sphere", name="Ball"), hair)
    host.add_object("Hair from Guides", parent=hair)["Distribution"] = "Guides as Hair"
    host.evaluate()


def saves_that_cannot_be_done(folder):
    host.new_document()
    ball = host.add_object("Sphere", name="Ball")
    hair = host.add_object("Plumara Hair", name="Hair")
    host.add_object("Guides from Mesh", parent=hair)["Distribution Mesh"] = ball
    host.deselect_all()
    ball.select()
    raises(lambda: host.save(str(folder / "nothing.abc")), "Selected object(s) do not contain Plumara Hair.")
    assert not (folder / "nothing.abc").exists()
    hair.select()
    text = raises(lambda: host.save("/proc/nope/x.abc"), "Cannot save /proc/nope/x.abc: ")
    assert "error -" not in text and "folder" in text, text


def out_of_memory(folder):
    """The review's job, under a limit of memory that its hair does not fit in."""
    script = ROOT.parent / "shared/review/scripts/out_of_memory.py"
    if not script.exists():
        print(f"skipped: {script} is absent")
        return
    job = subprocess.run(
        ["bash", "-c", 'ulimit -v 2500000; exec "$0" "$@"', PROGRAM, str(script), str(folder / "oom")],
        capture_output=True,
        text=True,
        timeout=300,
    )
    if "AddressSanitizer failed to allocate" in job.stderr:
        # The sanitizer's shadow memory alone is larger than the limit: the job is tried in the release build.
        print("skipped: the address sanitizer cannot run under a limit of memory")
        return
    assert job.returncode == 1, (job.returncode, job.stdout, job.stderr)
    assert "this job should have failed" not in job.stdout
    assert job.stderr.count("\n") == 1 and "Fur: Hair from Guides failed: out of memory" in job.stderr, job.stderr
    assert not (folder / "oom/fur.abc").exists()


def said_once(folder):
    """The dynamics example with a script that raises: the console says the failure once, the log and the message box
    alike, and the run ends with it at the example's own line."""
    scripts = folder / "said_once"
    scripts.mkdir()
    defaults = '("gravity", "float", 1.0), ("bendStiffness", "float", 0.5), ("damping", "float", 0.1)'
    (scripts / "HairSimulator.py").write_text(
        f"RuvoDefaultParameters = ({defaults})\n\ndef Evaluate(*arguments):\n    raise ValueError('no swing')\n"
    )
    job = subprocess.run(
        [PROGRAM, str(ROOT / "examples/dynamics.py"), "--out", str(scripts / "out")],
        capture_output=True,
        text=True,
        timeout=300,
        env={**os.environ, "PLUMARA_SCRIPTS_DIR": str(scripts)},
    )
    cause = "Fur: Ruvo Physics failed: " + str(scripts / "HairSimulator.py") + ", line 4, in Evaluate: ValueError: no swing"
    lines = job.stdout.splitlines()
    assert job.returncode == 1, (job.returncode, job.stdout, job.stderr)
    assert [line for line in lines if "no swing" in line] == ["Plumara Error: " + cause], lines
    assert len(set(lines)) == len(lines), lines
    (last,) = job.stderr.splitlines()
    assert last.startswith("plumara-host: ") and last.endswith(cause) and "dynamics.py:" in last, last

    # Nor is it said again by what fails with it after: a render, which computes a copy of the scene, a picture, edits
    # and the frames that follow.
    (scripts / "after.py").write_text(
        f"""import host
host.add_object("Sphere")
host.call_command("Add Groom...")
host.dialog("Select Groom").click("Fur")
host.dialog("Select Groom").click("Create")
dynamics = host.add_object(1051378, parent=host.active_object())
for value in range(12):
    dynamics["gravity"] = float(value)
for act in (host.evaluate, lambda: host.render({str(scripts / "nodes.txt")!r}, "Arnold"), lambda: host.draw({str(scripts / "v.png")!r})):
    try:
        act()
    except host.Error as error:
        assert str(error).endswith({cause!r}), error
for frame in range(1, 6):
    host.set_frame(frame)
"""
    )
    job = subprocess.run(
        [PROGRAM, str(scripts / "after.py")],
        capture_output=True,
        text=True,
        timeout=300,
        env={**os.environ, "PLUMARA_SCRIPTS_DIR": str(scripts)},
    )
    assert job.returncode == 0, (job.returncode, job.stdout, job.stderr)
    assert [line for line in job.stdout.splitlines() if "no swing" in line] == ["Plumara Error: " + cause], job.stdout


def failed_save_said_once(folder):
    """A save that fails says its cause once, in the error that the script is given; the message box keeps its own
    words. With a failing compute, that compute's line is the only other one that names the cause."""
    scripts = folder / "failed_save"
    scripts.mkdir()
    (scripts / "raises.py").write_text(RAISES_IN_A_HELPER)
    (scripts / "file").write_text("")
    for dynamics, path, cause in [
        (False, scripts / "file/fur.abc", "a file stands where a folder should be"),
        (True, scripts / "fur.abc", "Fur: Dynamics failed: " + str(scripts / "raises.py") + ", line 4, in helper"),
    ]:
        (scripts / "save.py").write_text(
            f"""import host
hair = host.add_object("Plumara Hair", name="Fur")
host.add_object("Guides from Mesh", parent=hair)["Distribution Mesh"] = host.add_object("Sphere")
host.add_object("Hair from Guides", parent=hair)
if {dynamics}:
    host.add_object("Ruvo Physics", parent=hair, name="Dynamics")["Script File"] = {str(scripts / "raises.py")!r}
host.save({str(path)!r})
"""
        )
        job = subprocess.run([PROGRAM, str(scripts / "save.py")], capture_output=True, text=True, timeout=300)
        assert job.returncode == 1, (job.returncode, job.stdout, job.stderr)
        lines = job.stdout.splitlines()
        said = [line for line in lines if cause in line]
        assert len(said) == dynamics and all(line.startswith("Plumara Error: " + cause) for line in said), lines
        assert lines.count("Plumara Alembic export failed.") == 1, lines
        (last,) = job.stderr.splitlines()
        assert last.startswith("plumara-host: ") and f"Cannot save {path}: " in last and cause in last, last
        assert not path.exists()


with tempfile.TemporaryDirectory() as name:
    folder = Path(name)
    failed_save_said_once(folder)
    said_once(folder)
    failing_dynamics(folder)
    empty_hair(folder)
    saves_that_cannot_be_done(folder)
    out_of_memory(folder)
print("failed computes are failures")
