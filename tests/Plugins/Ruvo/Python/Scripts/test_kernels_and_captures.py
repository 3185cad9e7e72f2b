# OpenCL kernels over the solver's records, and state captures.

import os
import tempfile

from quorvel_ruvo import (ConstraintDescription, ConstraintInformation, ConstraintType, ParticleDescription,
                          ParticleInformation, ParticleType, PolygonMesh, Quaternion, Solver, StateCapture, Vector3)
from scripttest import raises, skip_unless

Position, All = ParticleInformation.Position, ParticleInformation.All

SOURCE = """
kernel void Place(global Ruvo_ParticleDescription* p, int step, float scale, int flag,
                  global const Ruvo_Vector3* offsets, global const Ruvo_Quaternion* turns) {
    const size_t i = get_global_id(0);
    p[i].x[0] = step + scale * offsets[i][0];
    p[i].x[1] = offsets[i][1] + flag;
    p[i].x[2] = offsets[i][2] + turns[i][3];
}
kernel void High(global const Ruvo_ParticleDescription* p, global char* selected, float limit) {
    selected[get_global_id(0)] = p[get_global_id(0)].x[1] > limit;
}
"""


def row(solver, count):
    return solver.CreateParticles([ParticleDescription(x=[k, 0, 0]) for k in range(count)], All)


def positions(solver, particles):
    return [tuple(p.x) for p in solver.GetParticleInformation(particles, Position)]


def needs_device(solver):
    skip_unless(solver.GetParameters().hasOpenCL, "no OpenCL device")


def test_a_kernel_sees_the_arguments_that_a_script_sets():
    solver = Solver()
    needs_device(solver)
    particles = row(solver, 3)
    place = solver.CreateKernel(SOURCE, "Place")
    place.SetArgs(["none", "INT", "Float", "bool"], [None, 10, 0.5, True])
    # Vectors are packed at 12 bytes, so that the kernel reads the second one at its own second element.
    place.SetBufferArg(4, [Vector3(2, 1, 0), [4, 2, 1], (6, 3, 2)])
    place.SetBufferArgQuaternion(5, [Quaternion(0.25 * k, [0, 0, 0]) for k in range(3)])
    solver.UpdateParticlesCL(particles, place, Position)
    assert positions(solver, particles) == [(11, 2, 0), (12, 3, 1.25), (13, 4, 2.5)]
    high = solver.CreateKernel(SOURCE, kernelName="High", useBuiltInHeaders=True)
    high.SetArg(2, 2.5)
    assert len(solver.SelectParticlesCL(particles, high, Position)) == 2
    high.SetArg(2, 3)  # An int where the kernel takes a float: the bits of 3.
    assert len(solver.SelectParticlesCL(particles, high, Position)) == 3
    place.ReleaseBuffers()


def test_kernel_argument_errors():
    solver = Solver()
    needs_device(solver)
    kernel = solver.CreateKernel(SOURCE, "Place")
    first = "First kernel argument contains ParticleDescription data and cannot be set explicitly"
    assert str(raises(RuntimeError, kernel.SetArg, 0, 1)) == first
    assert str(raises(RuntimeError, kernel.SetBufferArg, 0, [1.0])) == first
    assert str(raises(RuntimeError, kernel.SetArgs, ["int"], [1])) == first
    assert str(raises(RuntimeError, kernel.SetArgs, ["int"], [1, 2])) == \
        "Kernel argument types and values lists must have the same length"
    assert str(raises(RuntimeError, kernel.SetArgs, ["none", "float", "double"], [0, 2.5, 1])) == \
        "Unknown kernel argument type"
    raises(RuntimeError, kernel.SetArgs, ["none", "int"], [0, 2.5])
    raises(TypeError, kernel.SetArgs, ["none"], (0,))
    raises(TypeError, kernel.SetArg, -1, 1)
    assert str(raises(RuntimeError, solver.CreateKernel, SOURCE, "Missing")) == "Kernel creation failed"
    assert str(raises(RuntimeError, solver.CreateKernel, "kernel void Broken(")) == "Kernel creation failed"
    raises(TypeError, __import__("quorvel_ruvo").KernelHandle)


def test_a_capture_survives_a_file():
    solver = Solver()
    ids = []
    particles = solver.CreateParticles([ParticleDescription(x=[k, 2, 0], mass=1 + k) for k in range(3)], All, ids)
    solver.CreateConstraints([ConstraintDescription(particleIds=ids[:2])], ConstraintInformation.All)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "state é.h5")
        assert solver.CreateCapture(False).WriteToFile(path)
        loaded = StateCapture(path)
    assert (loaded.GetParticleCount(), loaded.GetConstraintCount(), loaded.IsEmpty()) == (3, 1, False)

    other = Solver()
    restored, springs = other.CreateObjectsFromCapture(loaded)
    assert positions(other, restored) == positions(solver, particles) and len(springs) == 1
    assert [p.mass for p in other.GetParticleInformation(restored, ParticleInformation.Mass)] == [1, 2, 3]
    loaded.CreateObjects(other)
    assert len(other.GetAllParticles()) == 6

    # Overwrites what moved since the capture.
    solver.UpdateParticles_Displacement(particles, [0, 5, 0])
    assert solver.UpdateObjectsFromCapture(loaded)
    assert positions(solver, particles) == [(0, 2, 0), (1, 2, 0), (2, 2, 0)]


def test_a_capture_of_values_that_no_solver_can_hold_is_not_written():
    # A script can leave its solver so; our reader would refuse such a file, so it is not written, and a file that
    # was at the path stays as it was.
    nan, infinity = float("nan"), float("inf")
    elaston = dict(type=ParticleType.PBD_Elaston, x=[0, 1, 0])
    cases = {
        "sound": (ParticleDescription(**elaston), True),
        "a velocity that is not a number": (ParticleDescription(x=[0, 1, 0], v=[nan, 0, 0]), False),
        "an infinite position": (ParticleDescription(x=[infinity, 1, 0]), False),
        "an infinite mass, which holds it still": (ParticleDescription(x=[0, 1, 0], mass=infinity), True),
        "an elaston's rotation of no length": (ParticleDescription(**elaston, rotation=Quaternion(0, Vector3())), False),
        "an elaston's negative moment of inertia": (ParticleDescription(**elaston, inertia=[-1, -1, -1]), False),
    }
    for name, (particle, sound) in cases.items():
        earlier = Solver()
        earlier.CreateParticles([ParticleDescription(x=[5, 5, 5])], All)
        solver = Solver()
        solver.CreateParticles([particle, ParticleDescription(x=[1, 1, 0])], All)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "state.h5")
            assert earlier.CreateCapture(False).WriteToFile(path), name
            with open(path, "rb") as file:
                before = file.read()
            assert solver.CreateCapture(False).WriteToFile(path) == sound, name
            with open(path, "rb") as file:
                assert (file.read() == before) != sound, name
            loaded = StateCapture(path)
        assert loaded.GetParticleCount() == (2 if sound else 1), name
        other = Solver()
        other.CreateObjectsFromCapture(loaded)
        assert len(other.GetAllParticles()) == (2 if sound else 1), name


def hanging_strands(solver):
    """Strands of ten points from fixed roots, bent alike, or along rods."""
    ids = []
    particles = solver.CreateParticles([ParticleDescription(x=[0.1 * s, 0.3, 0.15 * k], mass=0.0 if k == 0 else 1.0)
                                        for s in range(4) for k in range(10)], All, ids)
    constraints = []
    for s in range(4):
        chain = ids[10 * s:10 * s + 10]
        constraints += [ConstraintDescription(type=ConstraintType.PBD_Distance, particleIds=chain[k:k + 2])
                        for k in range(9)]
        if s % 2:
            constraints += [ConstraintDescription(type=ConstraintType.PBD_StretchShear, particleIds=chain[k:k + 3])
                            for k in range(8)]
            constraints += [ConstraintDescription(type=ConstraintType.PBD_BendTwist, particleIds=chain[k:k + 4],
                                                  stiffness=0.5) for k in range(7)]
        else:
            constraints += [ConstraintDescription(type=ConstraintType.PBD_Bending, particleIds=chain[k:k + 3],
                                                  stiffness=0.5) for k in range(8)]
    solver.CreateConstraints(constraints, ConstraintInformation.All)
    return particles


def fall(solver, particles, steps):
    for _ in range(steps):
        solver.UpdateParticles_VelocityMulAdd(particles, 0.99, Vector3(0, -9.8 / 96, 0))
        solver.Step(1 / 96)


def test_a_solver_made_again_and_set_from_a_capture_steps_on_as_the_captured_one():
    # As a dynamics script starts again from its initial state: where the particles were and how fast they went, and
    # how the segments of its rods were turned and turning.
    captured = Solver()
    particles = hanging_strands(captured)
    fall(captured, particles, 5)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "state.h5")
        assert captured.CreateCapture(False).WriteToFile(path)
        loaded = StateCapture(path)
    fall(captured, particles, 20)
    motion = Position | ParticleInformation.Velocity | ParticleInformation.Rotation | \
        ParticleInformation.AngularVelocity
    restored = Solver()
    again = hanging_strands(restored)
    assert restored.UpdateObjectsFromCapture(loaded, motion, getattr(ConstraintInformation, "None"), True, False)
    fall(restored, again, 20)
    assert positions(restored, again) == positions(captured, particles)


def test_restored_meshes_go_with_their_particles():
    # Both ways of restoring let go of the meshes that they make, which the particles that use them keep alive.
    solver = Solver()
    mesh = PolygonMesh()
    mesh.SetVertices([[0, 0, 0], [1, 0, 0], [0, 1, 0]])
    mesh.SetTriangles([0, 1, 2])
    solver.CreateParticles([ParticleDescription(type=ParticleType.CollisionMesh, polygonMesh=mesh)], All)
    del mesh
    capture = solver.CreateCapture(True)
    other = Solver()
    capture.CreateObjects(other)
    restored, _ = other.CreateObjectsFromCapture(capture)
    meshes = [p.polygonMesh for p in other.GetParticleInformation(other.GetAllParticles(), All)]
    assert [m.GetTriangles() for m in meshes] == [[0, 1, 2]] * 2
    other.RemoveParticles(restored)
    assert len(other.GetAllParticles()) == 1
    del meshes, restored, other


def test_captures_of_parts_and_of_nothing():
    solver = Solver()
    ids = []
    particles = solver.CreateParticles([ParticleDescription() for _ in range(2)], All, ids)
    solver.CreateConstraints([ConstraintDescription(particleIds=ids)], ConstraintInformation.All)
    alone = solver.CreateCapture(particles, True)
    assert (alone.GetParticleCount(), alone.GetConstraintCount()) == (2, 0)
    both = solver.CreateCapture(particleSet=particles, constraintSet=solver.GetAllConstraints(),
                                filterConstraints=True, copyMeshData=False)
    assert both.GetConstraintCount() == 1
    missing = StateCapture("/no/such/capture.h5")
    assert missing.IsEmpty() and missing.GetParticleCount() == 0 and not missing.WriteToFile("/tmp/never.h5")
    new, none = Solver().CreateObjectsFromCapture(missing)
    assert len(new) == 0 and len(none) == 0
