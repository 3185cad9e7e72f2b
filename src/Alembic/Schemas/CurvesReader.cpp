/*
 * Finds the properties of a curves object and offers them with checked types. Open looks up the
 * schema's compound, then positions and point counts, and gives up if one is missing. The reader
 * holds only pointers into the archive's tree, and optional properties are looked up anew at each
 * call.
 */
#include "Alembic/Schemas/CurvesReader.h"

#include <numeric>

#include "Alembic/Schemas/CurvesProperties.h"
#include "Alembic/Schemas/Schema.h"

namespace Quorvel::Alembic {

std::optional<CurvesReader> CurvesReader::Open(const InputObject& object) {
    CurvesReader curves;
    curves.objectProperties_ = &object.GetProperties();
    curves.compound_ = CurvesSchema.FindCompound(object);
    if (!curves.compound_) return std::nullopt;
    curves.positions_ = curves.compound_->FindArray(CurvesProperties::Positions, DataTypeOf<Geometry::Vector3f>);
    curves.pointCounts_ = curves.compound_->FindArray(CurvesProperties::PointCounts, DataTypeOf<int32_t>);
    // Past this line all four pointers are set, so the other methods use them without a check.
    if (!curves.positions_ || !curves.pointCounts_) return std::nullopt;
    return curves;
}

std::vector<int32_t> CurvesReader::ReadPointCounts(uint32_t sample) const {
    // Point counts may have fewer samples or other times than positions, so the sample is chosen
    // by the time of the positions, not by the same index.
    std::vector<int32_t> counts = pointCounts_->Read<int32_t>(pointCounts_->GetSampleAt(positions_->GetTime(sample)));
    // Counts of 4 and 3 fit 7 points. Negative counts are refused first, because 5 and -1 would
    // wrap in the unsigned sum to 4 and match 4 points. The 64-bit start value keeps the sum from
    // overflowing an int32_t.
    Check(std::ranges::all_of(counts, [](int32_t count) { return count >= 0; }) &&
              std::accumulate(counts.begin(), counts.end(), uint64_t()) == positions_->GetElementCount(sample),
          "The point counts of curves do not add up to their points");
    return counts;
}

std::optional<GeometryParameter> CurvesReader::GetWidths() const {
    return GeometryParameter::Open(compound_->Find(CurvesProperties::Widths), DataTypeOf<float>);
}

std::optional<GeometryParameter> CurvesReader::GetTextureCoordinates() const {
    return GeometryParameter::Open(compound_->Find(CurvesProperties::TextureCoordinates),
                                   DataTypeOf<Geometry::Vector2f>);
}

std::span<const InputProperty> CurvesReader::GetParameters() const {
    return GetMembersOf(CurvesProperties::Parameters);
}

std::span<const InputProperty> CurvesReader::GetUserProperties() const {
    return GetMembersOf(CurvesProperties::UserProperties);
}

// A missing compound gives an empty span, so callers can loop over the result without asking
// whether it exists.
std::span<const InputProperty> CurvesReader::GetMembersOf(const char* name) const {
    const InputProperty* compound = compound_->Find(name);
    return compound ? compound->GetMembers() : std::span<const InputProperty>();
}

}  // namespace Quorvel::Alembic
