// The strands that a builder holds, and the host's curves that it makes of them.

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandBuilder.h"

#include <algorithm>

#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/LineObject.h"
#include "Plugins/HostVector.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// A hidden strand keeps its segment, an empty one, so that segments and strands have the same indices.
std::unique_ptr<SplineObject> MakeSpline(const StrandSnapshot& strands, SPLINETYPE type) {
    const int strandCount = strands.GetStrandCount();
    std::vector<int> firstPoints(strandCount + 1);
    for (int strand = 0; strand < strandCount; ++strand)
        firstPoints[strand + 1] = firstPoints[strand] + strands.GetStrands()[strand].vertexCount;

    std::unique_ptr<SplineObject> spline = SplineObject::Alloc(0, type);
    if (!spline || !spline->ResizeObject(firstPoints.back(), strandCount)) return nullptr;

    const std::span<Vector> points = spline->GetPointW();
    const std::span<Segment> segments = spline->GetSegmentW();
    ParallelForEach(0, strandCount, [&](int strand) {
        const Span<const Geometry::Vector3f> strandPoints = strands.GetStrandPoints(strand);
        segments[strand] = {.count = strandPoints.size()};
        std::ranges::transform(strandPoints, points.begin() + firstPoints[strand],
                               [](const Geometry::Vector3f& point) -> Vector { return GetHostValue(point); });
    });
    return spline;
}

}  // namespace

StrandBuilder& StrandBuilder::operator=(const StrandBuilder& other) {
    SetStrands(other.strands_);
    customColorIndices_ = other.customColorIndices_;
    customColors_ = other.customColors_;
    spline_ = other.spline_;
    line_ = other.line_;
    splineType_ = other.splineType_;
    isSplineValid_ = other.isSplineValid_;
    return *this;
}

void StrandBuilder::Free(const BaseObject* op) {
    for (StrandVertexBuffer& buffer : buffers_) buffer.Free(op);
}

void StrandBuilder::SetStrands(std::shared_ptr<const StrandSnapshot> strands) {
    strands_ = std::move(strands);
    colors_.reset();
    handles_.reset();
    bounds_.reset();
    isSplineValid_ = false;
    for (StrandVertexBuffer& buffer : buffers_) buffer.Invalidate();
}

bool StrandBuilder::CacheStrands() {
    GeData holder;
    const Quorvel::Plumara::IHair* hair = owner_.GetSplineHairIfDirty(holder);
    if (!hair) return false;

    // Moving a value leaves the hair inside it where it is.
    const auto keptHolder = std::make_shared<const GeData>(std::move(holder));
    SetStrands(std::make_shared<StrandSnapshot>(std::shared_ptr<const Quorvel::Plumara::IHair>(keptHolder, hair)));
    if (!owner_.GetCustomStrandColors(customColorIndices_, customColors_)) customColorIndices_.clear();
    return true;
}

const Geometry::Box3f& StrandBuilder::GetBoundingBox() {
    CacheStrands();
    if (!bounds_) bounds_ = strands_->ComputeBounds();
    return *bounds_;
}

bool StrandBuilder::GetStrandPivot(unsigned strand, Vector& point) {
    CacheStrands();
    if (strand >= static_cast<unsigned>(strands_->GetStrandCount())) return false;
    const Span<const Geometry::Vector3f> points = strands_->GetStrandPoints(static_cast<int>(strand));
    if (!points.empty()) point = GetHostValue(points[0]);
    return !points.empty();
}

bool StrandBuilder::GetCustomStrandColor(int strand, Vector32& color) const {
    if (strand < 0 || strand >= std::ssize(customColorIndices_)) return false;
    const int index = customColorIndices_[strand];
    if (index < 0 || index >= std::ssize(customColors_)) return false;
    color = customColors_[index];
    return true;
}

void StrandBuilder::GenerateSingleSpline() {
    // The curves of the old strands go before the new ones are made, so that the two are never held at once.
    spline_.reset();
    line_.reset();
    splineType_ = owner_.GetSplineType();
    spline_ = MakeSpline(*strands_, splineType_);
    isSplineValid_ = spline_ != nullptr;
}

void StrandBuilder::MakeObject() {
    if (owner_.IsMesh()) return;
    CacheStrands();
    if (!isSplineValid_) GenerateSingleSpline();
}

void StrandBuilder::ReleaseSpline() {
    if (line_) spline_.reset();
}

bool StrandBuilder::CopyAsSpline(SplineObject* destination) {
    if (!destination) return false;
    MakeObject();
    // A spline that was let go is made again of the same strands, with the type that its polylines were made for.
    if (isSplineValid_ && !spline_) spline_ = MakeSpline(*strands_, splineType_);
    const String name = destination->GetName();
    if (!(spline_ ? spline_->CopyTo(destination) : destination->ResizeObject(0, 0))) return false;
    destination->SetName(name);
    destination->Message(MSG_UPDATE);
    return true;
}

bool StrandBuilder::CopyAsLine(LineObject* destination) {
    if (!destination) return false;
    MakeObject();
    if (!line_) {
        if (!spline_) return destination->ResizeObject(0, 0);
        line_ = spline_->GetLineObject();
    }
    return line_ && line_->CopyTo(destination);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
