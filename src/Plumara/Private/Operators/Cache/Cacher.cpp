/*
 * Stores the strands of a hair as flat arrays and writes them back to a hair that arrives without
 * any. `Evaluate` picks the direction by the strand count, so a hair with strands replaces the
 * store each time. The strand count, point counts and vertices describe one hair together and must
 * agree. Only shapes are kept: widths, ids, groups and channels do not pass through the store.
 */
#include "Plumara/Private/Operators/Cache/Cacher.h"

#include "Core/BulkMemory.h"
#include "Plumara/Private/Exchange/PackedStrands.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plumara {

const Core::OperatorDefinition& Cacher::GetOperatorDefinition() {
    using Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Cache,
        {{StrandCountParameterName, ParameterType::Int, -1},
         {PointsPerStrandCountsParameterName, ParameterType::IntArray},
         {VerticesParameterName, ParameterType::FloatArray, {}, Core::ParameterUnits::Distance}});
    return definition;
}

void Cacher::Evaluate(IHair& hair, bool& changed) {
    if (hair.GetStrandCount() > 0) {
        GetDataFromHair(hair);
        changed = true;
    } else if (HasCache()) {
        SetDataToHair(hair);
        changed = false;
    }
}

void Cacher::GetDataFromHair(const IHair& hair) {
    const PackedStrands strands(hair);
    strandCount_ = strands.GetStrandCount();
    // Without a topology one count stands for all strands: 3 strands of 8 points store {8}, a
    // strand count of 3 and 72 floats.
    pointsPerStrandCounts_ =
        hair.HasStrandTopology() ? strands.GetPointCounts() : std::vector{hair.GetGlobalStrandPointCount()};

    Core::Array<Vector3f> points;
    strands.ReadPoints(points);
    vertices_.resize(points.size() * Vector3f::Size);
    Core::BulkMemory::Copy(vertices_.data(), points.data(), points.size() * sizeof(Vector3f));
}

void Cacher::SetDataToHair(IHair& hair) const {
    hair.SetUseStrandToObjectTransforms(false);
    hair.SetUseSurfaceDependency(false);
    hair.SetUsesProperty(IHair::NoSurfaceDependency2Property);
    hair.SetUsesGuideDependency(false);

    const bool isUniform = pointsPerStrandCounts_.size() == 1;
    hair.SetUsesStrandTopology(!isUniform);
    if (isUniform) hair.SetGlobalStrandPointCount(pointsPerStrandCounts_.front());
    hair.SetStrandCount(static_cast<int>(strandCount_));
    const Span<StrandTopology> topologies = hair.WriteStrandTopologies();
    const int knownCount = std::min(topologies.size(), static_cast<int>(pointsPerStrandCounts_.size()));
    // `start` is the running sum of the counts, as strands lie end to end: counts {3, 5, 2} give
    // starts 0, 3 and 8. The step reads the count before it moves on to the next strand.
    for (int strand = 0, start = 0; strand < knownCount; start += pointsPerStrandCounts_[strand++]) {
        topologies[strand] = {start, pointsPerStrandCounts_[strand]};
    }

    hair.SetVertexCount(static_cast<int>(vertices_.size() / Vector3f::Size));
    const Span<Vector3f> points = hair.WriteVertices();
    Core::BulkMemory::Copy(points.data(), vertices_.data(), points.size_bytes());
    hair.InvalidateGeometryCache();
}

}  // namespace Quorvel::Plumara
