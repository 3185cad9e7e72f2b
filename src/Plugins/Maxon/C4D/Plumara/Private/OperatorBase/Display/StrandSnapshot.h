#pragma once

#include <memory>
#include <vector>

#include "Geometry/Native/Box.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandBuffer.h"

namespace Quorvel::Plumara {
class IHair;
}

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// One output of an operator as it is shown: in object space, and without the vertices of its hidden strands.
/// It never changes, so copies of an operator share it.
class StrandSnapshot {
public:
    StrandSnapshot() = default;
    /// Converts the hair to object space, so it must be nobody else's.
    explicit StrandSnapshot(std::shared_ptr<const Quorvel::Plumara::IHair> hair);

    int GetStrandCount() const { return static_cast<int>(strands_.size()); }
    /// All vertices of the hair, hidden ones too.
    Span<const Geometry::Vector3f> GetPoints() const { return points_; }
    /// One run for every strand; an empty one for a hidden strand.
    Span<const VertexRun> GetStrands() const { return strands_; }
    Span<const Geometry::Vector3f> GetStrandPoints(int strand) const {
        return points_.subspan(strands_[strand].startingVertexIndex, strands_[strand].vertexCount);
    }

    bool IsSelected(int strand) const { return states_[strand].isSelected; }
    bool IsFrozen(int strand) const { return states_[strand].isFrozen; }

    // One run of one vertex for each selected strand that shows.
    Span<const VertexRun> GetSelectedRoots() const { return selectedRoots_; }
    Span<const VertexRun> GetSelectedTips() const { return selectedTips_; }

    Geometry::Box3f ComputeBounds() const;

private:
    struct State {
        bool isSelected = false;
        bool isFrozen = false;
    };

    /// Keeps `points_` alive.
    std::shared_ptr<const Quorvel::Plumara::IHair> hair_;
    Span<const Geometry::Vector3f> points_;
    std::vector<VertexRun> strands_;
    std::vector<State> states_;
    std::vector<VertexRun> selectedRoots_;
    std::vector<VertexRun> selectedTips_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
