# The hair simulator as a dynamics script sees it. The test sets the global `simulator`: the hair of two strands of
# three points along +Z, at x = 0 and x = 1, in an object moved to (0, 0, 10); a distribution mesh at the origin and one
# collision mesh, a box moved to (3, 0, 0).

import quorvel_plumara as qp
import quorvel_ruvo
from scripttest import raises

World = qp.CoordinateSpace.World


def test_world_points():
    assert [list(p) for p in simulator.GetStrandPointsInWorldCoordinates(1)] == [[1, 0, 10], [1, 0, 10.5], [1, 0, 11]]
    assert list(simulator.GetStrandPoint(0, 2, World)) == [0, 0, 11]
    assert list(simulator.GetStrandPoint(0, 2, qp.CoordinateSpace.Object)) == [0, 0, 1]
    assert list(simulator.GetStrandPoint(0, 7, World)) == [0, 0, 0]
    # From point 1 to the end of each strand, past its last point.
    points = simulator.GetStrandsPointsInWorldCoordinates([0, 1], 1, 9)
    assert [list(p) for p in points] == [[0, 0, 10.5], [0, 0, 11], [1, 0, 10.5], [1, 0, 11]]
    assert simulator.GetStrandsPointsInWorldCoordinates([0, 1], 2, 2) == []
    raises(TypeError, simulator.GetStrandPointsInWorldCoordinates, -1)


def test_writing_world_points_writes_no_more_than_the_range():
    simulator.SetStrandPointsInWorldCoordinates(1, 1, 2, [(1, 2, 10), (1, 3, 10), (1, 4, 10)])
    assert [list(p) for p in simulator.GetStrandPointsInWorldCoordinates(1)] == [[1, 0, 10], [1, 2, 10], [1, 0, 11]]
    simulator.SetStrandPointsInWorldCoordinates(1, 2, 2, [(9, 9, 9)])
    simulator.SetStrandPointsInWorldCoordinates(1, 2, 9, [(1, 0, 11), (9, 9, 9)])
    simulator.SetStrandPointsInWorldCoordinates(1, 5, 9, [(9, 9, 9)])  # Past the strand's end.
    simulator.SetStrandPoint(1, 1, qp.Vector3(1, 0, 10.5), World)
    assert [list(p) for p in simulator.GetStrandPointsInWorldCoordinates(1)] == [[1, 0, 10], [1, 0, 10.5], [1, 0, 11]]
    raises(TypeError, simulator.SetStrandPointsInWorldCoordinates, 1, 0, 3, 5)


def test_strand_queries():
    assert simulator.GetStrandCount() == 2 and simulator.GetVertexCount() == 6
    assert simulator.GetStrandPointCount(1) == 3 and simulator.GetFirstVertexIndex(1) == 3
    # Along +Z: no rotation, as [w, x, y, z].
    assert simulator.GetStrandOrientationQuaternion(0) == [1, 0, 0, 0]
    assert list(simulator.GetStrandLatticeOffset(0)) == [1, 0, 0]
    assert not simulator.HasStrandGroups() and simulator.GetStrandGroup(0) == 0
    assert not simulator.IsUsingPerStrandRotationAngles() and simulator.GetPerStrandRotationAngle(0) == 0
    assert not simulator.HasExternalForces()
    assert simulator.GetExternalForces([(0, 0, 0)], [(0, 0, 0)], 0.1) == []
    assert simulator.GetExternalForces(positions=[], velocities=[], masses=[1.0], step=0.1, time=2) == []
    assert simulator.GetHair().GetStrandPointCount(0) == 3


def test_meshes_are_the_simulators_own():
    meshes = simulator.GetPolygonMeshes()
    assert len(meshes) == 2 and isinstance(meshes[1].handle, quorvel_ruvo.PolygonMesh)
    assert len(meshes[1].handle.GetVertices()) == 8 and len(meshes[1].handle.GetTriangles()) == 36
    assert meshes[1].position == (3, 0, 0) and meshes[1].rotationQReal == 1
    meshes[1].position[1] = 5
    assert simulator.GetPolygonMeshes()[1].position == (3, 5, 0)
    meshes[1].position[1] = 0
    meshes[1].SetSubstepCount(2)
    meshes[1].SelectSubstep(1)
    simulator.SetSubstepCount(0)
    simulator.SelectSubstep(-3)
