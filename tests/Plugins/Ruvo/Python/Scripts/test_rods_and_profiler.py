# The rod frame functions and the profiler of quorvel_ruvo.

import math
import os
import tempfile
import time

import quorvel_ruvo
from quorvel_ruvo import (CosseratOrientationsFromPositions, CosseratOrientationsFromPositions2,
                          CosseratRootOrientations, InterpolateOrientations, InterpolatePositions, Quaternion,
                          Vector3)
from scripttest import raises

IDENTITY = Quaternion(1, [0, 0, 0])


def close(a, b):
    return all(math.isclose(x, y, abs_tol=1e-6) for x, y in zip([a.real, *a.imag], [b.real, *b.imag]))


def test_orientations_of_a_polyline():
    assert CosseratOrientationsFromPositions([[0, 0, 0], [0, 0, 1], [0, 0, 2]]) == [IDENTITY, IDENTITY]
    quarter = CosseratOrientationsFromPositions([[0, 0, 0], [1, 0, 0]])
    half = math.sqrt(0.5)
    assert len(quarter) == 1 and close(quarter[0], Quaternion(half, [0, half, 0]))
    assert CosseratOrientationsFromPositions([[1, 0, 0], [0, 0, 0], [1, 0, 0]],
                                             hasReferenceDirectionAsFirstElement=True) == [IDENTITY]
    assert CosseratOrientationsFromPositions([[1, 0, 0]]) == []
    assert CosseratOrientationsFromPositions([[1, 0, 0], [0, 0, 0]], True) == []
    assert CosseratOrientationsFromPositions2([[0, 0, 0], [0, 0, 1], [0, 0, 2]]) == [IDENTITY, IDENTITY]


def test_a_bend_is_carried_along():
    # A quarter turn about Y, then one about Z: each orientation takes Z onto its segment.
    frames = CosseratOrientationsFromPositions([[0, 0, 0], [1, 0, 0], [1, 1, 0]])
    for frame, direction in zip(frames, [(1, 0, 0), (0, 1, 0)]):
        assert all(math.isclose(a, b, abs_tol=1e-6) for a, b in zip(rotate(frame, (0, 0, 1)), direction))
    second = CosseratOrientationsFromPositions2([[0, 0, 0], [1, 0, 0], [1, 1, 0]])
    assert close(second[0], frames[0]) and close(second[1], multiply(frames[0], frames[1]))


def test_a_segment_of_no_length_turns_nothing():
    frames = CosseratOrientationsFromPositions([[0, 0, 0], [0, 0, 0], [1, 0, 0]])
    assert frames[0] == IDENTITY and close(frames[1], CosseratOrientationsFromPositions([[0, 0, 0], [1, 0, 0]])[0])
    for frame in frames + CosseratOrientationsFromPositions2([[0, 0, 0], [1, 0, 0], [1, 0, 0], [1, 1, 0]]):
        assert math.isclose(frame.real ** 2 + sum(c * c for c in frame.imag), 1, abs_tol=1e-6)
    nan = float("nan")
    assert CosseratOrientationsFromPositions([[0, 0, 0], [nan, 0, 0]]) == [IDENTITY]


def test_root_orientations():
    assert CosseratRootOrientations([[0, 0, 0], [0, 0, 1]], [IDENTITY]) == [IDENTITY]
    assert CosseratRootOrientations([[0, 0, 0], [0, 0, 1], [0, 0, 2]], [IDENTITY]) == []
    turned = CosseratRootOrientations(newVertexPositions=[[0, 0, 0], [2, 0, 0]], oldSegmentOrientations=[IDENTITY])
    assert close(turned[0], CosseratOrientationsFromPositions([[0, 0, 0], [1, 0, 0]])[0])
    assert CosseratRootOrientations([[0, 0, 0], [0, 0, 0]], [IDENTITY]) == [IDENTITY]


def test_interpolation():
    assert InterpolatePositions([[0, 0, 0]], [[4, 0, 0]], 3) == [(1, 0, 0), (2, 0, 0), (3, 0, 0)]
    blended = InterpolatePositions([Vector3()] * 2, [[3, 0, 0]] * 5, 2)
    assert blended == [(1, 0, 0), (1, 0, 0), (2, 0, 0), (2, 0, 0)]
    assert InterpolatePositions([], [[1, 0, 0]], -1) == [] and InterpolatePositions([[1, 0, 0]], [[1, 0, 0]], 0) == []
    raises(ValueError, InterpolatePositions, [[0, 0, 0]], [[1, 0, 0]], -1)
    minus = Quaternion(-1, [0, 0, 0])
    assert all(close(q, IDENTITY) for q in InterpolateOrientations([IDENTITY], [minus], 3))
    half = math.sqrt(0.5)
    middle = InterpolateOrientations([IDENTITY], [Quaternion(0, [0, 0, 1])], 1)[0]
    assert close(middle, Quaternion(half, [0, 0, half]))
    raises(ValueError, InterpolateOrientations, [IDENTITY], [IDENTITY], -2)


def test_the_profiler_is_the_processs_own():
    profiler = quorvel_ruvo.GetProfilerInstance()
    again = quorvel_ruvo.Profiler.GetInstance()
    profiler.SetEnabled(False)
    assert profiler.Reset()
    del profiler
    assert again.GetEnabledTime() == 0 and isinstance(again.Dump(True), str)
    with tempfile.TemporaryDirectory() as folder:
        prefix = os.path.join(folder, "profile")
        assert again.SaveToFiles(prefix) and os.listdir(folder) == []
        again.SetEnabled(True)
        time.sleep(0.01)
        assert again.SaveToFiles(pathAndFileNamePrefix=prefix, pathToDotExe=None)
        again.SetEnabled(False)
        assert sorted(os.listdir(folder)) == ["profile_CallGraph.txt", "profile_Results.txt"]
    raises(TypeError, quorvel_ruvo.Profiler)


def rotate(q, v):
    x, y, z = q.imag
    w = q.real
    t = [2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])]
    return [v[0] + w * t[0] + y * t[2] - z * t[1], v[1] + w * t[1] + z * t[0] - x * t[2],
            v[2] + w * t[2] + x * t[1] - y * t[0]]


def multiply(a, b):
    (ax, ay, az), (bx, by, bz) = a.imag, b.imag
    return Quaternion(a.real * b.real - ax * bx - ay * by - az * bz,
                      [a.real * bx + b.real * ax + ay * bz - az * by, a.real * by + b.real * ay + az * bx - ax * bz,
                       a.real * bz + b.real * az + ax * by - ay * bx])
