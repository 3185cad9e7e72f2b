/*
 * Turns an operator's hair into a fixed picture of what shows. The constructor moves the hair to
 * object space, views its vertices in place, and empties the run of each strand that is hidden or
 * out of range. Roots, tips and bounds are then derived from those runs, so they leave such
 * strands out too.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandSnapshot.h"

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Hair/HairSelectionStatus.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Box3f;
using Quorvel::Plumara::IHair;

namespace {

// Subtracting avoids the overflow that adding start and count could cause. With 10 vertices, a run
// of 3 from 8 fails, as 3 exceeds 2.
bool LiesInside(const VertexRun& run, int vertexCount) {
    return run.startingVertexIndex >= 0 && run.vertexCount >= 0 &&
           run.vertexCount <= vertexCount - run.startingVertexIndex;
}

}  // namespace

StrandSnapshot::StrandSnapshot(std::shared_ptr<const IHair> hair) : hair_(std::move(hair)) {
    // Must come before the vertices are read, so that the points are in object space.
    hair_->SetCoordinateSpace(IHair::Object);
    points_ = hair_->ReadVertices();

    const Quorvel::Plumara::StrandLayout layout = hair_->GetStrandLayout();
    const Quorvel::Plumara::HairSelectionStatus status(*hair_, true, true, true);
    strands_.resize(layout.GetStrandCount());
    states_.resize(layout.GetStrandCount());
    ParallelForEach(0, GetStrandCount(), [&](int strand) {
        if (!status.IsHidden(strand) && LiesInside(layout[strand], points_.size())) strands_[strand] = layout[strand];
        states_[strand] = {status.IsSelected(strand), status.IsFrozen(strand)};
    });

    // Runs serially, since the strands append to shared vectors.
    for (int strand = 0; strand < GetStrandCount(); ++strand) {
        const auto [first, count] = strands_[strand];
        if (!IsSelected(strand) || count == 0) continue;
        selectedRoots_.push_back({first, 1});
        // A run of 4 from vertex 10 has its tip at 13.
        selectedTips_.push_back({first + count - 1, 1});
    }
}

Box3f StrandSnapshot::ComputeBounds() const {
    const auto boundBlock = [&](int first, int last) {
        Box3f bounds;
        for (int strand = first; strand < last; ++strand)
            for (const Geometry::Vector3f& point : GetStrandPoints(strand)) bounds += point;
        return bounds;
    };
    return ParallelReduce(0, GetStrandCount(), Box3f(), boundBlock,
                          [](Box3f total, const Box3f& block) { return total += block; });
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
