#pragma once

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "Alembic/OutputObject.h"
#include "Alembic/Schemas/GeometryParameter.h"

namespace Quorvel::Alembic {

/// The minimum corner of a box, then its maximum corner.
using Bounds = std::array<double, 6>;

inline constexpr Bounds EmptyBounds = [] {
    constexpr double Largest = std::numeric_limits<double>::max();
    return Bounds{Largest, Largest, Largest, -Largest, -Largest, -Largest};
}();

/// Linear, open curves at one time. What is left out stays as it was in the sample before.
struct CurvesSample {
    template <class T>
    using Array = std::optional<std::span<const T>>;

    Bounds bounds = EmptyBounds;
    std::span<const Geometry::Vector3f> positions = {};  ///< Curve after curve.
    Array<int32_t> pointCounts = {};                     ///< Needed in the first sample.
    Array<Geometry::Vector3f> velocities = {};           ///< For each point.
    Array<Geometry::Vector2f> textureCoordinates = {};
    Scope textureScope = Scope::Vertex;      ///< The first sample with texture coordinates decides for all.
    Array<Geometry::Vector3f> normals = {};  ///< For each point.
    Array<float> widths = {};                ///< For each point.
};

/// Writes a curves object.
class CurvesWriter {
public:
    /// Adds the object to `parent`; `sampling` is from `OutputArchive::AddTimeSampling`.
    CurvesWriter(OutputObject& parent, std::string name, uint32_t sampling);

    void Write(const CurvesSample& sample);

    uint32_t GetSampleCount() const { return positions_.GetHeader().samples.count; }
    uint32_t GetSampling() const { return positions_.GetHeader().samplingIndex; }

    /// The compound for geometry parameters with free names, added on first use.
    OutputProperty& GetParameters();

    /// The compound for any other properties, added on first use.
    OutputProperty& GetUserProperties();

    /// The object's own compound, beside the schema's: readers of the schema pass over what it holds.
    OutputProperty& GetObjectProperties() { return object_.GetProperties(); }

private:
    template <class T, class Add>
    void WriteOptional(OutputProperty*& property, const CurvesSample::Array<T>& values, Add add);

    OutputObject& object_;
    OutputProperty& compound_;
    OutputProperty& bounds_;
    OutputProperty& positions_;
    OutputProperty& pointCounts_;
    OutputProperty& basisAndType_;
    OutputProperty* velocities_ = nullptr;
    OutputProperty* textureCoordinates_ = nullptr;
    OutputProperty* normals_ = nullptr;
    OutputProperty* widths_ = nullptr;
    OutputProperty* parameters_ = nullptr;
    OutputProperty* userProperties_ = nullptr;
};

}  // namespace Quorvel::Alembic
