#pragma once

#include <array>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// How a sink combs the hair around it. The numbers are stored in scenes.
enum class SinkType : int { Outward, Inward, Directional };

/// The direction that some sinks give each vertex of a mesh. Directions are kept relative to the surface, so that the
/// field follows the mesh as it deforms.
struct SinkField {
    /// In object space.
    struct Sink {
        Vector3f position;
        SinkType type = SinkType::Outward;
        Vector3f direction = {};
    };

    /// The two sinks nearest to a vertex, and the share of the second.
    struct Influence {
        std::array<int, 2> sinks{};
        float blend = 0;
    };

    /// There must be a sink.
    void Compute(const IPolygonMeshSA& mesh, Span<const Sink> sinks);

    /// Whether it has been computed for a mesh with these vertices and at least these triangles.
    bool Fits(const IPolygonMeshSA& mesh) const;

    /// Each vertex's direction on the mesh as it is now.
    std::vector<Vector3f> GetObjectSpaceDirections(const IPolygonMeshSA& mesh) const;

    /// For each vertex, in the frame at the middle of the triangle that is associated with it.
    std::vector<Vector3f> directions;
    std::vector<int> faceAssociations;
    std::vector<Influence> influences;
};

}  // namespace Quorvel::Plumara
