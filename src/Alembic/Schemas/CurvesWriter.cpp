/*
 * Writes linear curves as an object whose properties advance together, one sample for each call of
 * Write. The constructor adds the required properties; optional ones are added when first given
 * values and filled up to the current sample count. That count is read from the positions, which
 * makes the order of steps in Write matter.
 */
#include "Alembic/Schemas/CurvesWriter.h"

#include "Alembic/Schemas/CurvesProperties.h"
#include "Alembic/Schemas/Schema.h"

namespace Quorvel::Alembic {
namespace {

namespace Names = CurvesProperties;
using Geometry::Vector3f;
using BasisAndType = std::array<uint8_t, 4>;

constexpr uint8_t LinearType = 1;
constexpr uint8_t NotPeriodic = 0;
constexpr uint8_t BSplineBasis = 2;

}  // namespace

// Members are initialized in the order of their declarations, so object_ and compound_ exist
// before the properties added to them. Keeping references is sound because parents hold their
// children in lists.
CurvesWriter::CurvesWriter(OutputObject& parent, std::string name, uint32_t sampling)
    : object_(CurvesSchema.AddChild(parent, std::move(name))),
      compound_(CurvesSchema.AddCompound(object_)),
      bounds_(compound_.AddScalar(Names::Bounds, DataTypeOf<Bounds>, {{InterpretationKey, "box"}}, sampling)),
      positions_(compound_.AddArray(Names::Positions, DataTypeOf<Vector3f>,
                                    {{"geoScope", "vtx"}, {InterpretationKey, "point"}}, sampling)),
      pointCounts_(compound_.AddArray(Names::PointCounts, DataTypeOf<int32_t>, {}, sampling)),
      basisAndType_(compound_.AddScalar(Names::BasisAndType, DataTypeOf<BasisAndType>, {}, sampling)) {}

/// A property that starts late is empty before, so that all of them have the object's number of samples.
template <class T, class Add>
void CurvesWriter::WriteOptional(OutputProperty*& property, const CurvesSample::Array<T>& values, Add add) {
    // Values left out repeat the property's last sample. If none were ever given, the property is
    // not added at all.
    if (!values) {
        if (property) property->Repeat();
        return;
    }
    if (!property) {
        property = &add(DataTypeOf<T>);
        // GetSampleCount does not yet include the sample being written. Normals first given in the
        // third sample get 2 empty arrays, then their values as sample 2. The empty arrays equal
        // each other, so they take one slot.
        for (uint32_t i = 0; i < GetSampleCount(); ++i) property->WriteArray(std::span<const T>());
    }
    property->WriteArray(*values);
}

void CurvesWriter::Write(const CurvesSample& sample) {
    WriteOptional(
        velocities_, sample.velocities, [&](DataType type) -> auto& {
            // The sampling is read from the positions, so a property added late has the same times
            // as the rest.
            return compound_.AddArray(Names::Velocities, type, {{InterpretationKey, "vector"}}, GetSampling());
        });
    WriteOptional(
        textureCoordinates_, sample.textureCoordinates, [&](DataType type) -> auto& {
            return AddGeometryParameter(compound_, Names::TextureCoordinates, type, sample.textureScope, GetSampling(),
                                        "vector");
        });
    WriteOptional(
        normals_, sample.normals, [&](DataType type) -> auto& {
            return AddGeometryParameter(compound_, Names::Normals, type, Scope::Vertex, GetSampling(), "normal");
        });
    WriteOptional(
        widths_, sample.widths, [&](DataType type) -> auto& {
            return AddGeometryParameter(compound_, Names::Widths, type, Scope::Vertex, GetSampling());
        });

    // Repeat throws when nothing was written before, which is how a first sample without point
    // counts is refused.
    sample.pointCounts ? pointCounts_.WriteArray(*sample.pointCounts) : pointCounts_.Repeat();
    // The value is the same in each sample, so after the first one this only raises the sample
    // count.
    basisAndType_.WriteValue(BasisAndType{LinearType, NotPeriodic, BSplineBasis, BSplineBasis});
    bounds_.WriteValue(sample.bounds);
    // Positions come last because GetSampleCount counts them: written earlier, they would give a
    // late optional property one empty sample too many. They are not optional, so an empty span is
    // a sample without points and not a repeat.
    positions_.WriteArray(sample.positions);
}

OutputProperty& CurvesWriter::GetParameters() {
    // The compound is added once and then reused, since its name is taken after the first time. A
    // file whose writer never asks for it does not contain it.
    if (!parameters_) parameters_ = &compound_.AddCompound(Names::Parameters);
    return *parameters_;
}

OutputProperty& CurvesWriter::GetUserProperties() {
    if (!userProperties_) userProperties_ = &compound_.AddCompound(Names::UserProperties);
    return *userProperties_;
}

}  // namespace Quorvel::Alembic
