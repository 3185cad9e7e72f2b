#pragma once

#include <string>

#include "Core/OperatorDefinition.h"
#include "NativeTools/Span.h"
#include "Plumara/Private/Strands/StrandChannel.h"

namespace Quorvel::Plumara {

class StrandResampler;

/// Gives strands another number of points, at least two, and smooths them. Strands outside the groups keep their
/// number of points but are smoothed too.
class Detailer {
public:
    static constexpr const char* OperatorName = "Detail";
    static constexpr const char* ViewCountParameterName = "viewCount";
    static constexpr const char* RenderCountParameterName = "renderCount";
    static constexpr const char* AngleThresholdParameterName = "angleThreshold";
    static constexpr const char* IsSamplingByThresholdParameterName = "sampleByThreshold";
    static constexpr const char* SampleSizeParameterName = "sampleSize";
    static constexpr const char* SmoothingParameterName = "smoothing";
    static constexpr const char* SmoothingPointCountParameterName = "smoothingPointCount";
    static constexpr const char* IsSamplingByLengthParameterName = "sampleByLength";
    static constexpr const char* SamplingByLengthDistanceParameterName = "distance";
    static constexpr const char* SamplingByLengthMinPointCountParameterName = "minimumPointCount";
    static constexpr const char* SamplingByLengthMaxPointCountParameterName = "maximumPointCount";

    static constexpr float DefaultSmoothingValue = 0.4f;
    static constexpr float DefaultSampleSizeValue = 0.01f;
    static constexpr float DefaultAngleThresholdValue = 0.1f;
    static constexpr float DefaultSamplingByLengthDistanceValue = 1;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Borrows two different hairs.
    void Set(const IHair* input, IHair* output) {
        input_ = input;
        output_ = output;
    }

    void SetResultPointCount(unsigned count) { resultPointCount_ = count; }

    /// Writes the output hair. The mesh, which only a vertex-colour channel needs, may be null.
    void Apply(const IPolygonMeshSA* mesh) const;

    /// One point for each `distance` of the strand's length, within the bounds below.
    int GetPointCountByLength(Span<const Vector3f> points, float distance) const;

    /// Scales each strand's number of points.
    StrandChannel pointCountChannel;
    std::string strandGroupPattern;

    /// From 0 to 1.
    float smoothing = DefaultSmoothingValue;
    /// The control points of the curve that strands are smoothed towards.
    int smoothingPointCount = 10;

    /// Puts the points where the strand turns: it is walked in steps of `sampleSize`, as a share of its length, and
    /// gets a point for each `angleThreshold` radians.
    bool sampleByThreshold = false;
    float sampleSize = DefaultSampleSizeValue;
    float angleThreshold = DefaultAngleThresholdValue;

    /// Takes the number of points from each strand's length.
    bool sampleByLength = false;
    float samplingDistance = DefaultSamplingByLengthDistanceValue;
    int minimumPointCount = 2;
    int maximumPointCount = 999;

    /// 1 selects the first generation of the algorithms.
    int version = 2;

private:
    std::vector<int> GetPointCounts(const IPolygonMeshSA* mesh) const;
    void Resample(StrandResampler& resampler, Span<const Vector3f> points, Span<Vector3f> result) const;

    const IHair* input_ = nullptr;
    IHair* output_ = nullptr;
    unsigned resultPointCount_ = 0;
};

}  // namespace Quorvel::Plumara
