#pragma once

// The parallel loops over strands that operators share.
//
// Each range of strands runs its own copy of the body, so whatever the body captures by value is scratch that is
// private to a thread and reused from strand to strand:
//
//     EditStrands(hair, groups, IHair::Strand,
//                 [&, frames = std::vector<Xform3f>()](int strand, Span<Vector3f> points) mutable { ... });
//
// Ranges differ from run to run, so nothing that a strand leaves in its scratch may reach another's result.

#include <vector>

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plumara {

/// Calls `body(strand)` for every strand in the chosen groups.
template <class Body>
void ForEachStrand(const IHair& hair, const StrandGroupApplicationTester& groups, const Body& body,
                   bool parallel = true) {
    const auto runRange = [&](int first, int last) {
        Body rangeBody = body;
        for (int strand = first; strand < last; ++strand)
            if (groups.IsOperatorApplicableToStrand(strand)) rangeBody(strand);
    };
    ParallelFor(0, hair.GetStrandCount(), runRange, parallel);
}

namespace Detail {

/// True when points in `space` are not the stored ones. The frames that convert them are then brought up to date.
inline bool PrepareConversion(const IHair& hair, IHair::CoordinateSpace space) {
    return space != hair.GetCoordinateSpace() && !hair.ReadStrandToObjectTransforms().empty();
}

}  // namespace Detail

/// Calls `body(strand, Span<const Vector3f> points)` for every strand in the chosen groups, with its points in `space`.
template <class Body>
void ReadStrands(const IHair& hair, const StrandGroupApplicationTester& groups, IHair::CoordinateSpace space,
                 const Body& body) {
    const bool convert = Detail::PrepareConversion(hair, space);
    const Span<const Vector3f> vertices = hair.ReadVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    ForEachStrand(hair, groups, [&, body = body, converted = std::vector<Vector3f>()](int strand) mutable {
        Span<const Vector3f> points = layout.Slice(vertices, strand);
        if (convert) {
            converted.resize(points.size());
            hair.GetStrandPoints(strand, 0, points.size(), converted.data(), space);
            points = converted;
        }
        body(strand, points);
    });
}

/// Calls `body(strand, Span<Vector3f> points)` for every strand in the chosen groups, to change its points in `space`.
/// The hair stays stored in the space that it was in; when that is `space`, the points are edited where they lie.
template <class Body>
void EditStrands(IHair& hair, const StrandGroupApplicationTester& groups, IHair::CoordinateSpace space,
                 const Body& body, bool parallel = true) {
    const bool convert = Detail::PrepareConversion(hair, space);
    const Span<Vector3f> vertices = hair.WriteVertices();
    const StrandLayout layout = hair.GetStrandLayout();
    const auto edit = [&, body = body, converted = std::vector<Vector3f>()](int strand) mutable {
        Span<Vector3f> points = layout.Slice(vertices, strand);
        if (convert) {
            converted.resize(points.size());
            hair.GetStrandPoints(strand, 0, points.size(), converted.data(), space);
            points = converted;
        }
        body(strand, points);
        if (convert) hair.SetStrandPoints(strand, 0, points.size(), points.data(), space);
    };
    ForEachStrand(hair, groups, edit, parallel);
    hair.InvalidateGeometryCache();
}

/// What keys a strand's random numbers: its id, or its index on a hair without ids.
class StrandKeys {
public:
    explicit StrandKeys(const IHair& hair) : ids_(hair.ReadStrandIds()) {}

    StrandId operator[](int strand) const { return ids_.empty() ? static_cast<StrandId>(strand) : ids_[strand]; }

private:
    Span<const StrandId> ids_;
};

/// The strand that has this key, or -1.
inline int FindStrandByKey(const IHair& hair, StrandId key) {
    int strand = static_cast<int>(key);
    if (hair.HasStrandIds()) hair.GetStrandIndices(&key, 1, &strand);
    return strand >= 0 && strand < hair.GetStrandCount() ? strand : -1;
}

}  // namespace Quorvel::Plumara
