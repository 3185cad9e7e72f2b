#pragma once

#include <array>
#include <memory>
#include <optional>

#include "Geometry/Native/Matrix.h"
#include "NativeTools/Span.h"

namespace Quorvel::Geometry {

/// Triangles prepared for collision and distance queries against other triangles, by FCL.
///
/// A query puts each model at a rigid placement, and answers in the space that those lead to. It finds nothing when
/// either model is empty. Any number of threads may query at once; copies share their triangles.
class ProximityModel {
public:
    /// The indices of two triangles: this model's, then the other's.
    using TrianglePair = std::array<int, 2>;

    struct Separation {
        float distance;                  ///< 0 when the models touch.
        std::array<Vector3f, 2> points;  ///< The closest points: on this model, then on the other.
        TrianglePair triangles;
    };

    /// Replaces the triangles; each takes three indices, and any left over are ignored.
    /// False, and empty, when there is no triangle or an index names no vertex.
    bool Build(Span<const Vector3f> vertices, Span<const int> indices);

    bool IsEmpty() const { return !tree_; }

    /// One pair of triangles that touch, if there is any.
    std::optional<TrianglePair> FindContact(const Xform3f& placement, const ProximityModel& other,
                                            const Xform3f& otherPlacement) const;

    /// Where the models come closest. The distance may be too large by the given errors. A pair of triangles to start
    /// from, such as where the last search ended, bounds the search from its first step; one that names no triangle
    /// is left out.
    std::optional<Separation> GetSeparation(const Xform3f& placement, const ProximityModel& other,
                                            const Xform3f& otherPlacement, float relativeError = 0,
                                            float absoluteError = 0,
                                            std::optional<TrianglePair> start = std::nullopt) const;

private:
    struct Tree;
    std::shared_ptr<const Tree> tree_;
};

}  // namespace Quorvel::Geometry
