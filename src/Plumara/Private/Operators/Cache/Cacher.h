#pragma once

#include <vector>

#include "Core/OperatorDefinition.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Keeps the shapes of the strands that pass through it, and gives them to a hair that arrives empty.
class Cacher {
public:
    static constexpr const char* OperatorName = "Cache";
    static constexpr const char* StrandCountParameterName = "strandCount";
    static constexpr const char* PointsPerStrandCountsParameterName = "pointsPerStrandCounts";
    static constexpr const char* VerticesParameterName = "vertices";

    /// Describes the stored strands as parameters, so that they can be saved with those of other operators.
    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Stores a hair that has strands and sets `changed`; fills one that has none and clears `changed`.
    /// Does nothing when there are strands on neither side.
    void Evaluate(IHair& hair, bool& changed);

    bool HasCache() const { return !pointsPerStrandCounts_.empty(); }
    void GetDataFromHair(const IHair& hair);
    void SetDataToHair(IHair& hair) const;

    unsigned GetStrandCount() const { return strandCount_; }
    void SetStrandCount(unsigned count) { strandCount_ = count; }

    /// A count for each strand, or a single one for all.
    const std::vector<int>& GetPointPerStrandCounts() const { return pointsPerStrandCounts_; }

    /// x, y and z of each vertex, in object space.
    const std::vector<float>& GetVertices() const { return vertices_; }

private:
    unsigned strandCount_ = 0;
    std::vector<int> pointsPerStrandCounts_;
    std::vector<float> vertices_;
};

}  // namespace Quorvel::Plumara
