# The classes of quorvel_plumara that need no simulation: vectors, enumerations, the hair and the group tester.
# The test sets the global `hair`: two strands of three points along +Z, the first at the origin, with a per-strand
# channel "width" of the values 1 and 2.

import quorvel_plumara as qp
import quorvel_ruvo
from scripttest import raises


def test_vectors():
    v = qp.Vector3()
    assert list(v) == [0.0, 0.0, 0.0]
    memoryview(v)[1] = 4.0
    assert v == (0, 4, 0) and str(v) == "[0, 4, 0]"
    assert type(v) is not quorvel_ruvo.Vector3 and quorvel_ruvo.Vector3(v) == (0, 4, 0)
    assert qp.Vector3(1, 0, 0) / 2 == (0.5, 0, 0)
    floats, ints = qp.FloatVector(), qp.IntVector()
    assert len(floats) == len(ints) == 0 and str(floats) == repr(ints) == "[]"
    assert str(raises(IndexError, floats.__getitem__, 0)) == "index out of range: 0"


def test_enumerations_are_numbers():
    assert qp.CoordinateSpace.World == 2 and qp.StrandDataType.PerVertex == 1
    assert qp.DataGenerationMethod.IsInsideEach == 2 and qp.DataGenerationMethod.IsInsideDistanceAndNormal == 1
    raises(TypeError, qp.RuvoHairSimulator)
    raises(TypeError, qp.IHair)


def test_hair_points():
    assert hair.GetStrandPointCount(1) == 3
    points = hair.GetStrandPoints(1, qp.CoordinateSpace.Object)
    assert [list(p) for p in points] == [[1, 0, 0], [1, 0, 0.5], [1, 0, 1]]
    assert hair.GetStrandPoints(1, qp.CoordinateSpace.World) == []
    assert hair.SetStrandPoints(1, [(1, 0, 0), (1, 0, 2), (1, 0, 4)], qp.CoordinateSpace.World) is False
    assert hair.SetStrandPoints(1, [(1, 0, 0), (1, 1, 0)], qp.CoordinateSpace.Object) is True
    assert list(hair.GetStrandPoints(1, qp.CoordinateSpace.Object)[1]) == [1, 1, 0]
    raises(TypeError, hair.GetStrandPoints, -1, qp.CoordinateSpace.Object)
    assert hair.GetStrandId(1) == 1


def test_hair_channels():
    width = hair.GetChannelIndex(qp.StrandDataType.PerStrand, "width")
    assert width == 0 and hair.GetChannelIndex(qp.StrandDataType.PerStrand, "none") == -1
    assert hair.GetStrandChannelData(width, 1) == 2 and hair.GetStrandChannelData(width, 7) == 0
    hair.SetStrandChannelData(width, 0, 5.0)
    assert hair.GetStrandChannelData(width, 0) == 5
    hair.SetStrandChannelName(qp.StrandDataType.PerStrand, width, "a" * 16)
    assert hair.GetStrandChannelName(qp.StrandDataType.PerStrand, width) == "a" * 15
    hair.SetStrandChannelName(qp.StrandDataType.PerStrand, width, "b" * 20)
    assert hair.GetStrandChannelName(qp.StrandDataType.PerStrand, width) == "b" * 15


def test_values_that_are_not_finite_are_refused_where_they_are_set():
    # The hair keeps what it had: a point or a channel value that is no number would reach every operator after the
    # script, and the render, as it is.
    nan, inf = float("nan"), float("inf")
    before = [list(p) for p in hair.GetStrandPoints(0, qp.CoordinateSpace.Object)]
    for space in (qp.CoordinateSpace.Object, qp.CoordinateSpace.Strand):
        for bad in ((0, nan, 0), (inf, 0, 0), (0, 0, -inf)):
            error = raises(ValueError, hair.SetStrandPoints, 0, [(0, 0, 0), bad, (0, 0, 1)], space)
            assert str(error).startswith("strand 0, point 1 is (") and str(error).endswith(
                "), where a finite one is wanted"), str(error)
    assert [list(p) for p in hair.GetStrandPoints(0, qp.CoordinateSpace.Object)] == before
    width = 0  # Its name is another after test_hair_channels.
    kept = hair.GetStrandChannelData(width, 1)
    for bad in (nan, inf, -inf):
        error = raises(ValueError, hair.SetStrandChannelData, width, 1, bad)
        assert str(error) == "strand 1 of channel 0 is %s, where a finite value is wanted" % bad, str(error)
        error = raises(ValueError, hair.SetStrandChannelData, width, 1, 2, bad)
        assert str(error) == "strand 1, point 2 of channel 0 is %s, where a finite value is wanted" % bad, str(error)
        error = raises(ValueError, hair.SetStrandChannelAllData, qp.StrandDataType.PerStrand, 0, 1, bad)
        assert str(error) == "every value of channel 0 is %s, where a finite value is wanted" % bad, str(error)
    assert hair.GetStrandChannelData(width, 1) == kept
    # Large values are values.
    hair.SetStrandChannelData(width, 1, 2.0**127)
    assert hair.GetStrandChannelData(width, 1) == 2.0**127
    hair.SetStrandChannelData(width, 1, kept)


def test_group_tester():
    tester = qp.StrandGroupApplicationTester()
    tester.Set(hair)
    tester.SetAllowedGroupSet("")
    assert tester.IsOperatorApplicableToStrand(0)
