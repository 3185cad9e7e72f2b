/*
 * Makes hairs for tests and reads their points back. The static functions build a hair from given
 * strands, as a row of straight strands, or rooted on a mesh, where OnMesh picks the roots and
 * OnRoots does the rest. The With and Add functions then attach further values to an existing
 * hair. They follow one order: check the size, switch the value on or raise the channel count,
 * then write the data.
 */
#include "Support/Hair/TestHair.h"

#include <numeric>

#include "NativeTools/ParallelFor.h"

namespace Quorvel::Testing {

using namespace Plumara;

namespace {

void MakeStraight(Span<Vector3f> points, const Vector3f& root, float length) {
    // With 5 points and length 2 the step is 0.5 and the last point lies at z = 2. The lower limit
    // of 1 avoids a division by zero for a single point, which stays at the root.
    const float step = length / static_cast<float>(std::max(points.size() - 1, 1));
    for (int i = 0; i < points.size(); ++i) points[i] = root + Vector3f(0, 0, step * static_cast<float>(i));
}

/// Weights that differ from strand to strand and are spread evenly over a triangle.
Vector3f ScatterOnTriangle(int strand) {
    // The hash makes the numbers repeatable for each strand. Shifting a 32-bit hash by 8 leaves 24
    // bits, which a float holds exactly, so the result stays below 1.
    const auto random = [&](std::uint32_t draw) { return float(StrandIdHashFunction(strand, draw) >> 8) * 0x1p-24f; };
    // Without the square root the points would crowd around the first corner. The weights add up
    // to 1: draws of 0.25 and 0.5 give a radius of 0.5 and the weights 0.5, 0.25, 0.25.
    const float radius = std::sqrt(random(1));
    const float side = random(2);
    return {1 - radius, radius * (1 - side), radius * side};
}

}  // namespace

TestHair TestHair::Guides() {
    TestHair hair;
    hair.SetUsesStrandTopology(true);
    hair.SetUseStrandToObjectTransforms(true);
    hair.SetUseSurfaceDependency(true);
    return hair;
}

TestHair TestHair::FromStrands(const StrandPoints& strands) {
    TestHair hair;
    hair.SetUsesStrandTopology(true);
    hair.SetStrandCount(static_cast<int>(strands.size()));
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        const Span<const Vector3f> points = strands[strand];
        // The old vertex count is the index of the strand's first point, so it has to be read
        // before the count grows. Strands of 3 and 5 points get {0, 3} and {3, 5}.
        hair.WriteStrandTopologies()[strand] = {hair.GetVertexCount(), points.size()};
        hair.SetVertexCount(hair.GetVertexCount() + points.size());
        hair.SetStrandPoints(strand, 0, points.size(), points.data(), Object);
    }
    return hair;
}

TestHair TestHair::Uniform(int strandCount, int pointCount, float length) {
    TestHair hair;
    // All strands have the same number of points, so one global count replaces a topology for each
    // strand.
    hair.SetGlobalStrandPointCount(pointCount);
    hair.SetVertexCount(strandCount * pointCount);
    const Span<Vector3f> vertices = hair.WriteVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    // Each strand writes only to its own slice, so the threads do not overlap. The roots lie one
    // unit apart along x.
    ParallelForEach(0, strandCount,
                    [&](int strand) { MakeStraight(layout.Slice(vertices, strand), Vector3f(strand, 0, 0), length); });
    return hair;
}

// The strands all get the same points, from the origin along z. What tells them apart is the
// surface position, the id and what is derived from the mesh.
TestHair TestHair::OnRoots(const IPolygonMeshSA& mesh, Span<const MeshSurfacePosition> roots, int pointCount,
                           float length) {
    TestHair hair = Guides();
    hair.SetStrandCount(roots.size());
    hair.SetVertexCount(roots.size() * pointCount);
    hair.SetSurfaceDependencies(0, roots.size(), roots.data());
    // The spans are taken after both counts are set, so that they cover the full arrays, and
    // before the loop, so that the threads share them.
    const Span<StrandTopology> topologies = hair.WriteStrandTopologies();
    const Span<Vector3f> vertices = hair.WriteVertices();
    ParallelForEach(0, roots.size(), [&](int strand) {
        topologies[strand] = {strand * pointCount, pointCount};
        MakeStraight(vertices.subspan(strand * pointCount, pointCount), {}, length);
    });
    hair.WithIdsFrom(0);
    // The roots have to be set by now, since the texture coordinates and the transforms depend on
    // where each strand sits on the mesh.
    hair.SetAllTextureCoordinatesFromDistributionMesh(mesh);
    hair.ValidateStrandToObjectTransforms(&mesh);
    return hair;
}

TestHair TestHair::OnMesh(const IPolygonMeshSA& mesh, int strandCount, int pointCount, float length) {
    std::vector<MeshSurfacePosition> roots(strandCount);
    // The product below can exceed 32 bits: 100000 strands on 50000 triangles reach almost 5
    // billion.
    const std::int64_t triangleCount = mesh.GetTriangleCount();
    for (int strand = 0; strand < strandCount; ++strand) {
        // This spreads the strands evenly over the triangle indices, whatever the triangles'
        // areas. With 10 strands on 4 triangles, strands 0 to 2 get triangle 0 and strand 9 gets
        // triangle 3. The index stays below the triangle count.
        roots[strand] = {static_cast<int>(strand * triangleCount / strandCount), ScatterOnTriangle(strand)};
    }
    return OnRoots(mesh, roots, pointCount, length);
}

TestHair& TestHair::operator=(const TestHair& other) {
    CopyFrom(other);
    return *this;
}

// Needs one id for each strand but does not check that they are unique. It returns the hair
// itself, so that calls can be chained.
TestHair& TestHair::WithIds(Span<const StrandId> ids) {
    QV_REQUIRE_ARGUMENT(ids.size() == GetStrandCount());
    SetUseStrandIds(true);
    SetStrandIds(0, ids.size(), ids.data());
    return *this;
}

TestHair& TestHair::WithIdsFrom(StrandId first) {
    std::vector<StrandId> ids(GetStrandCount());
    std::iota(ids.begin(), ids.end(), first);
    return WithIds(ids);
}

TestHair& TestHair::WithGroups(Span<const int> groups) {
    QV_REQUIRE_ARGUMENT(groups.size() == GetStrandCount());
    SetUsesStrandGroups(true);
    SetStrandGroups(0, groups.size(), groups.data());
    return *this;
}

// Widths belong to points, not strands, so there must be as many as vertices.
TestHair& TestHair::WithWidths(Span<const float> widths) {
    QV_REQUIRE_ARGUMENT(widths.size() == GetVertexCount());
    SetUseWidths(true);
    SetWidths(0, widths.size(), widths.data());
    return *this;
}

TestHair& TestHair::WithTransforms(Span<const Xform3f> transforms) {
    QV_REQUIRE_ARGUMENT(transforms.size() == GetStrandCount());
    SetUseStrandToObjectTransforms(true);
    SetStrandCount(transforms.size());
    SetStrandToObjectTransforms(0, transforms.size(), transforms.data());
    return *this;
}

// The new channel goes to the end, so its index is the old count, and existing indices stay valid.
// Strand channels are counted separately for each type, so a caller needs both the type and the
// index to find this one again.
int TestHair::AddChannel(StrandDataType type, std::wstring_view name, Span<const float> values) {
    QV_REQUIRE_ARGUMENT(values.size() == GetElementCount(type));
    const int channel = GetStrandChannelCount(type);
    const StrandChannelName storedName(name);
    SetStrandChannelCount(type, channel + 1);
    SetStrandChannelNames(type, channel, 1, &storedName);
    SetStrandChannelData(type, channel, 0, values.size(), values.data());
    return channel;
}

// Unlike strand channels, texture channels share one numbering across the types. The type is
// stored with the data.
int TestHair::AddTextureChannel(StrandDataType type, Span<const Vector3f> coordinates) {
    QV_REQUIRE_ARGUMENT(coordinates.size() == GetElementCount(type));
    const int channel = GetTextureCoordinateChannelCount();
    SetTextureCoordinateChannelCount(channel + 1);
    SetTextureCoordinates(channel, 0, coordinates.size(), coordinates.data(), type);
    return channel;
}

std::vector<Vector3f> GetAllVertices(const IHair& hair, IHair::CoordinateSpace space) {
    std::vector<Vector3f> vertices(hair.GetVertexCount());
    hair.GetVertices(0, hair.GetVertexCount(), vertices.data(), space);
    return vertices;
}

// Keeps the strands apart, in hair order, where GetAllVertices gives one flat list.
StrandPoints GetAllStrands(const IHair& hair, IHair::CoordinateSpace space) {
    StrandPoints strands(hair.GetStrandCount());
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
        strands[strand] = hair.GetStrandPoints(strand, space);
    return strands;
}

}  // namespace Quorvel::Testing
