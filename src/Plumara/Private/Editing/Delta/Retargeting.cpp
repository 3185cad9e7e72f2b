// Carries edited shapes over to other guides, through a snapshot in object space.

#include "Geometry/Native/Interpolation.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Editing/Delta/AddRemoveRotationContext.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandUtilities.h"

namespace Quorvel::Plumara {
namespace {

using namespace Delta;

/// A shape whose offsets are all shorter than this share of its strand's length is the strand's own: a share, so that
/// an edit of guides at another size is carried over alike. On guides of the usual length of 50 units it is about
/// 3.2e-3 units, whose square is `Negligible`.
constexpr float NegligibleOffsetShare = 6.3e-5f;

std::vector<int> GetGroups(const IHair& guides) {
    std::vector<int> groups(guides.GetStrandCount());
    guides.GetStrandGroups(0, guides.GetStrandCount(), groups.data());
    return groups;
}

/// The offsets in strand space that give a strand the shape of some points in object space; none if it has that shape.
std::vector<Vector3f> GetOffsetsToShape(const IHair& guides, int strand, Span<const Vector3f> shape) {
    const std::vector<Vector3f> points = guides.GetStrandPoints(strand, IHair::Object);
    if (points.size() < 2 || shape.size() < 2) return {};
    Xform3f strandToObject;
    guides.GetStrandToObjectTransforms(strand, 1, &strandToObject);
    const Xform3f objectToStrand = Inverse(strandToObject);

    std::vector<Vector3f> offsets(points.size());
    Geometry::Reinterpolate(shape, offsets);
    for (size_t point = 0; point < points.size(); ++point) {
        offsets[point] = TransformVector(objectToStrand, (offsets[point] - shape[0]) - (points[point] - points[0]));
    }
    const float least = NegligibleOffsetShare * GetPolylineLength(points);
    const auto matters = [&](const Vector3f& offset) { return offset.lengthSquared() > least * least; };
    if (std::ranges::none_of(offsets, matters)) return {};
    // Shape changes are kept in the frame without the strand's rotation.
    AddRemoveRotationContext(guides, strand).RemoveRotation(offsets);
    return offsets;
}

}  // namespace

void GuidesDelta::CaptureStrandObjectPositions(const IHair& guides) {
    if (!std::exchange(deltaModified_, false)) return;
    capturedRootPositions_.clear();
    capturedShapeChangePoints_.clear();
    if (guides.GetVertexCount() == 0) return;

    capturedRootPositions_ = GetRootPoints(guides);
    capturedStrandGroups_ = GetGroups(guides);
    for (const ShapeChange& change : guideShapeChanges_) {
        const int strand = FindStrandByKey(guides, change.data.strandId);
        if (strand >= 0) capturedShapeChangePoints_.try_emplace(strand, guides.GetStrandPoints(strand, IHair::Object));
    }
}

void GuidesDelta::UpdateShapeChangesFromStrandObjectPositions(const IHair& guides) {
    if (capturedRootPositions_.empty()) {
        QV_LOG_WARNING("Guide positions were not cached, cannot update shape changes");
        return;
    }
    const Geometry::OwningNearestNeighborFinderCommon<3> capturedRoots(capturedRootPositions_);
    const std::vector<Vector3f> roots = GetRootPoints(guides);
    const std::vector<StrandId> keys = GetStrandKeys(guides);
    const std::vector<int> groups = GetGroups(guides);

    guideShapeChanges_.clear();
    strandGroupChanges_.clear();
    for (int strand = 0; strand < std::ssize(keys); ++strand) {
        const int nearest = static_cast<int>(capturedRoots.FindClosestSettlingTies(roots[strand]));
        const int group = capturedStrandGroups_[nearest];
        if (group != groups[strand]) strandGroupChanges_.emplace(keys[strand], group);

        const auto shape = capturedShapeChangePoints_.find(nearest);
        GuideShapeChangeData change{keys[strand], {}};
        if (shape != capturedShapeChangePoints_.end())
            change.offsets = GetOffsetsToShape(guides, strand, shape->second);
        // The multi-resolution form finds changes by their place alone, and needs the empty ones to bound them.
        if (isMultiResolution_) {
            guideShapeChanges_.push_back({GetRoot(guides, strand), std::move(change)});
        } else if (!IsEmpty(change)) {
            guideShapeChanges_.push_back({NoSurfacePosition, std::move(change)});
        }
    }
    guideShapeChanges_.shrink_to_fit();
    guideShapeChangeDependencies_.Invalidate();
    UpdateLUTs();
}

bool GuidesDelta::IsRetargetChangesNeeded(const IHair& guides) const {
    return guides.GetStrandCount() != std::ssize(capturedRootPositions_);
}

}  // namespace Quorvel::Plumara
