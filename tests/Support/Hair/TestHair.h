#pragma once

#include <string_view>
#include <vector>

#include "Plumara/Private/Hair/CommonHairSA.h"

namespace Quorvel::Testing {

/// The points of each strand of a hair.
using StrandPoints = std::vector<std::vector<Geometry::Vector3f>>;

/// A concrete hair, with builders for the kinds that tests need. Its copies share their arrays, as with `CopyFrom`.
class TestHair : public Plumara::CommonHairSA {
public:
    /// Empty guides: topology, transforms and surface dependency are on.
    static TestHair Guides();

    /// Strands of the given points, with topology and nothing else.
    static TestHair FromStrands(const StrandPoints& strands);

    /// Straight strands along +Z with a global point count and nothing else. Strand i starts at (i, 0, 0).
    static TestHair Uniform(int strandCount, int pointCount, float length = 1);

    /// Guides that stand straight on the given roots, stored in strand space, with valid transforms, the ids 0, 1, 2...
    /// and the mesh's texture channels.
    static TestHair OnRoots(const Geometry::IPolygonMeshSA& mesh, Span<const Geometry::MeshSurfacePosition> roots,
                            int pointCount = 5, float length = 1);

    /// `OnRoots` with roots that are spread evenly over the triangles, in their order, and the same every time.
    static TestHair OnMesh(const Geometry::IPolygonMeshSA& mesh, int strandCount, int pointCount = 5, float length = 1);

    TestHair() = default;
    TestHair(const TestHair& other) : CommonHairSA() { *this = other; }
    TestHair& operator=(const TestHair& other);

    IHair* Instantiate() const override { return new TestHair; }

    // These switch a component on and give it a value for every strand or vertex.

    TestHair& WithIds(Span<const Plumara::StrandId> ids);
    /// The ids `first`, `first + 1`...
    TestHair& WithIdsFrom(Plumara::StrandId first);
    TestHair& WithGroups(Span<const int> groups);
    TestHair& WithWidths(Span<const float> widths);
    TestHair& WithTransforms(Span<const Geometry::Xform3f> transforms);

    /// Adds a float channel and returns its index.
    int AddChannel(StrandDataType type, std::wstring_view name, Span<const float> values);
    /// Adds a texture channel and returns its index.
    int AddTextureChannel(StrandDataType type, Span<const Geometry::Vector3f> coordinates);
};

/// Every vertex of a hair.
std::vector<Geometry::Vector3f> GetAllVertices(const Plumara::IHair& hair,
                                               Plumara::IHair::CoordinateSpace space = Plumara::IHair::Object);

/// The points of every strand.
StrandPoints GetAllStrands(const Plumara::IHair& hair, Plumara::IHair::CoordinateSpace space = Plumara::IHair::Object);

/// A copy of a span that outlives it, and that matchers can print.
template <class T>
std::vector<std::remove_const_t<T>> ToVector(Span<T> values) {
    return {values.begin(), values.end()};
}

}  // namespace Quorvel::Testing
