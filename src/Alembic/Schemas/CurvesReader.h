#pragma once

#include <optional>
#include <span>
#include <vector>

#include "Alembic/InputObject.h"
#include "Alembic/Schemas/GeometryParameter.h"

namespace Quorvel::Alembic {

/// The properties of a curves object, checked for their types. Valid as long as the archive.
class CurvesReader {
public:
    /// Nothing when the object lacks positions or point counts, or these have no sample.
    static std::optional<CurvesReader> Open(const InputObject& object);

    /// An array of `Vector3f`, curve after curve. Its samples and times are the object's.
    const InputProperty& GetPositions() const { return *positions_; }

    /// An array of `int32_t`: the number of points of each curve, unchecked.
    const InputProperty& GetPointCounts() const { return *pointCounts_; }

    /// The point counts that go with a sample of the positions; throws unless they are a division of its points.
    std::vector<int32_t> ReadPointCounts(uint32_t sample) const;

    /// Of `float`: full widths, not radii.
    std::optional<GeometryParameter> GetWidths() const;

    /// Of `Vector2f`.
    std::optional<GeometryParameter> GetTextureCoordinates() const;

    /// The geometry parameters that have free names.
    std::span<const InputProperty> GetParameters() const;

    std::span<const InputProperty> GetUserProperties() const;

    /// The object's own properties, beside the schema's.
    std::span<const InputProperty> GetObjectProperties() const { return objectProperties_->GetMembers(); }

private:
    CurvesReader() = default;

    std::span<const InputProperty> GetMembersOf(const char* name) const;

    const InputProperty* objectProperties_ = nullptr;
    const InputProperty* compound_ = nullptr;
    const InputProperty* positions_ = nullptr;
    const InputProperty* pointCounts_ = nullptr;
};

}  // namespace Quorvel::Alembic
