#pragma once

// What the scatter methods need to know of each reference hair.

#include <vector>

#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {

/// The longest strand of the whole hairs that an output is made of, as each stands for the whole hair of which a
/// viewport shows a share: what the output is measured against, so that operators after it that take a strand's share
/// of the longest shape each strand alike however many strands of those hairs grow.
float GetLongestInWhole(Span<const IHair* const> hairs);

/// A reference hair with its roots and, when asked for, its measures.
struct ScatterReference {
    /// Logs a null hair, and is then not valid.
    ScatterReference(const IHair* hair, bool measureSize, bool measureLength);

    bool IsValid() const { return hair != nullptr; }
    /// Whether a strand hangs from another strand of the reference.
    bool IsPropagated(int strand) const;

    /// Reads all points once, for the instances to share.
    void ReadPoints(IHair::CoordinateSpace space);
    /// The root of a strand that hangs from another, on the output strand that its parent was placed as. False, with an
    /// error, when the parent has not been placed.
    bool GetPlacedRoot(int strand, Span<const int> placed, MeshSurfacePosition& root) const;

    /// A strand's points as `ReadPoints` read them.
    Span<const Vector3f> GetStrandPoints(int strand) const {
        return layout.Slice(Span<const Vector3f>(points), strand);
    }

    const IHair* hair;
    int strandCount = 0;
    /// The points of all its strands.
    int pointCount = 0;
    StrandLayout layout;
    std::vector<Vector3f> points;
    /// Empty for a hair without roots.
    std::vector<MeshSurfacePosition> roots;
    bool hasRoots = false;
    /// The larger of its widths along X and Z, in object space.
    float size = 0;
    /// The length of its first strand.
    float length = 0;
};

}  // namespace Quorvel::Plumara
