# The value classes and masks of quorvel_ruvo.

import math
import pickle
import sys

from quorvel_ruvo import (ConstraintDescription, ConstraintInformation, ConstraintType, IdArray, ParticleDescription,
                          ParticleInformation, ParticleType, PolygonMesh, Quaternion, Solver, SolverParams, Vector3)
from scripttest import raises


def test_vector_is_a_writable_sequence_of_three_floats():
    v = Vector3()
    assert list(v) == [0.0, 0.0, 0.0] and len(v) == 3
    v[2] = 5
    assert v == (0, 0, 5) and str(v) == "[0, 0, 5]"
    assert str(Vector3(1, 2.5, 1e-7)) == "[1, 2.5, 1e-07]" and str(Vector3(0.1, 1234567, 0)) == "[0.1, 1.23457e+06, 0]"
    for index in (3, -1):
        assert str(raises(IndexError, v.__getitem__, index)) == f"index out of range: {index}"
    memoryview(v)[0] = 7.0
    assert v[0] == 7
    assert Vector3([1, 2, 3, 4]) == Vector3(1, 2, 3)
    raises(IndexError, Vector3, [1, 2])
    raises(RuntimeError, Vector3, ["x", 2, 3])


def test_vector_arithmetic():
    v = Vector3(1, 2, 3)
    same = v
    v += 1.0
    v *= 2.0
    assert same is v and v == (4, 6, 8)
    assert v + [1, 1, 1] == (5, 7, 9) and v - Vector3(4, 6, 8) == (0, 0, 0)
    assert 2.0 * v == v * 2.0 == (8, 12, 16) and v / 2 == (2, 3, 4)
    assert Vector3(1, 2, 3).Dot([4, 5, 6]) == 32 and Vector3(3, 4, 0).LengthSquared() == 25
    w = Vector3(1, 1, 1)
    w += Vector3(1, 2, 3)  # Falls back to a new sum.
    assert w == (2, 3, 4)
    raises(TypeError, lambda: v + 1.0)
    inf_nan = Vector3(1, 0, 0) / 0.0
    assert inf_nan[0] == float("inf") and all(math.isnan(c) for c in list(inf_nan)[1:]) and inf_nan != inf_nan


def test_quaternion():
    assert str(Quaternion()) == "[0, 0, 0, 0]" and str(Quaternion(1.0, Vector3())) == "[1, 0, 0, 0]"
    q = Quaternion(2, [3, 4, 5])
    assert str(q) == repr(q) == "[2, 3, 4, 5]" and q.Real() == 2 and q.Imag() == (3, 4, 5)
    assert q == Quaternion(2, [3, 4, 5]) and q != Quaternion(2, [3, 4, 6]) and q != 2 and q != [2, 3, 4, 5]
    q.imag[0] = 9
    assert q.imag == (9, 4, 5)


def test_id_array():
    ids = IdArray([7, 8])
    assert list(ids) == [7, 8, 0, 0] and str(ids) == "[7, 8, 0, 0]" and len(ids) == 4
    assert IdArray([1, 2, 3, 4, 5, 6]) == IdArray([1, 2, 3, 4]) and IdArray() == [0, 0, 0, 0]
    ids[3] = 7
    assert ids[3] == 7
    for index in (4, -1):
        assert str(raises(IndexError, ids.__getitem__, index)) == f"index out of range: {index}"
        assert str(raises(IndexError, ids.__setitem__, index, 1)) == f"index out of range: {index}"
    view = memoryview(ids)
    assert view.format == "I" and view.itemsize == 4 and view.shape == (4,)
    view[1] = 11
    assert ids[1] == 11
    raises(RuntimeError, IdArray, [1, "two"])
    raises(TypeError, IdArray, 5)


def test_descriptions_are_made_with_their_defaults():
    p = ParticleDescription()
    assert str(p) == ("[0, x:[0, 0, 0], v:[0, 0, 0], mass:1, type:0, radius:0, 0, 0, collisionGroup:0, "
                      "frictionCoefficient:0, restitutionCoefficient:1, polygonMesh:None, rotation:[1, 0, 0, 0], "
                      "angularVelocity:[0, 0, 0]]")
    assert p.inertiaMoment == (1, 1, 1) and p.polygonMesh is None and p.type == ParticleType.PBD_Particle
    c = ConstraintDescription()
    assert str(c) == ("[0, type:0, particleIds:[0, 0, 0, 0], stiffness:1, 1, 1, radius:0, collisionGroup:0, "
                      "frictionCoefficient:0, restitutionCoefficient:1]")


def test_radius_and_stiffness_take_a_number_or_three():
    for value, expected in ((2, (2, 2, 2)), (2.5, (2.5, 2.5, 2.5)), (True, (1, 1, 1)), ([1, 2, 3], (1, 2, 3)),
                            (Vector3(4, 5, 6), (4, 5, 6))):
        assert ParticleDescription(radius=value).radius == expected, value
        assert ConstraintDescription(stiffness=value).stiffness == expected, value
    raises(RuntimeError, ParticleDescription, radius="wide")
    raises(RuntimeError, ConstraintDescription, stiffness=[1, 2])


def test_the_older_rotation_arguments_choose_the_older_form():
    p = ParticleDescription(rotationQReal=0.5, rotationQImag=[0, 1, 0])
    assert p.rotation.real == 0.5 and p.rotation.imag == (0, 1, 0)
    assert ParticleDescription(1, [0, 0, 0], [0, 0, 0], 1.0, ParticleType.PBD_Particle, 0.0, 0, 0.0, 1.0,
                               0.25).rotation.real == 0.25
    assert ParticleDescription.__init__.__doc__.count("Deprecated, will be removed") == 1


def test_attributes_are_views_into_the_description():
    p = ParticleDescription()
    x = p.x
    x[0] = 5.0
    assert p.x[0] == 5
    p.x = [1, 2, 3]
    assert x == (1, 2, 3)
    p.rotation.imag[1] = 4
    assert p.rotation.imag[1] == 4
    del p
    assert x == (1, 2, 3)  # The view keeps the description alive.
    c = ConstraintDescription(particleIds=[1, 2])
    c.particleIds = (5, 6, 7, 8)
    c.particleIds[0] = 9
    assert c.particleIds == [9, 6, 7, 8]


def test_masks_and_types():
    both = ParticleInformation.Position | ParticleInformation.Velocity
    assert int(both) == 6 and both == 6 and str(both) == "ParticleInformation.???"
    assert type(both) is ParticleInformation and ParticleInformation(6) == both
    assert int(getattr(ParticleInformation, "None")) == 0 and int(ParticleInformation.All) == 0x7FFFFFFF
    assert int(ConstraintInformation.RestitutionCoefficient) == 256 and int(ConstraintInformation.Id) == 2
    assert list(ConstraintType.__members__)[9] == "ColliderCapsule" and int(ConstraintType.ColliderCapsule) == 2
    raises(TypeError, lambda: ParticleInformation.Position | 4)
    raises(TypeError, lambda: ParticleInformation.Position | ConstraintInformation.Id)
    assert pickle.loads(pickle.dumps(ParticleInformation.Mass)) == ParticleInformation.Mass
    raises(TypeError, ParticleDescription, type=1)
    assert not hasattr(__import__("quorvel_ruvo"), "PBD_Particle")


def test_polygon_mesh():
    mesh = PolygonMesh()
    assert str(mesh) == "[vertices: [], faces: []]"
    mesh.SetVertices([[0, 0, 0], Vector3(1, 0, 0), (0, 1, 0)])
    assert str(mesh) == "[vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]], faces: []]"
    mesh.SetTriangles([0, 1, 2, 2, 1, 0, 1])
    assert mesh.GetFaceCount() == 2 and mesh.GetTriangles() == [0, 1, 2, 2, 1, 0]
    mesh.SetTriangles([0, 1, 2])
    assert str(mesh) == "[vertices: [[0, 0, 0], [1, 0, 0], [0, 1, 0]], faces: [0, 1, 2]]"
    assert mesh.GetVertexCount() == 3 and mesh.GetVertices()[1] == (1, 0, 0)


def test_a_description_keeps_its_mesh_alive():
    mesh = PolygonMesh()
    alone = sys.getrefcount(mesh)
    held, assigned = ParticleDescription(polygonMesh=mesh), ParticleDescription()
    assigned.polygonMesh = mesh
    assert sys.getrefcount(mesh) == alone + 2
    del held, assigned
    assert sys.getrefcount(mesh) == alone
    p = ParticleDescription(type=ParticleType.CollisionMesh, polygonMesh=PolygonMesh())
    p.polygonMesh.SetVertices([[0, 0, 0], [1, 0, 0], [0, 1, 0]])
    first, second = p.polygonMesh, p.polygonMesh
    assert first is not second and first.GetVertexCount() == second.GetVertexCount() == 3
    q = ParticleDescription()
    q.polygonMesh = PolygonMesh()
    q.polygonMesh.SetVertices([[1, 1, 1]])
    assert "polygonMesh:[vertices: [[1, 1, 1]], faces: []]" in str(q)
    q.polygonMesh = None
    assert q.polygonMesh is None


def test_solver_parameters():
    raises(TypeError, SolverParams)
    params = Solver().GetParameters()
    text = str(params)
    assert text.startswith("[ positionIterCount:5, velocityIterCount:5, contactIterCount:5, maxSpeed:") and \
        text.endswith(" ]") and ", hasOpenCL:" in text
    raises(AttributeError, setattr, params, "hasOpenCL", False)
    params.positionIterCount = 9
    assert Solver().GetParameters().positionIterCount == 5
