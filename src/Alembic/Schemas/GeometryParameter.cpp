/*
 * Writes a geometry parameter as one array property with its scope in the metadata, and reads it
 * back either in that form or as a compound of values and indices. `Open` settles which form
 * applies; after that, a count of 0 indices is what marks values stored item by item.
 */
#include "Alembic/Schemas/GeometryParameter.h"

namespace Quorvel::Alembic {
namespace {

constexpr std::string_view ScopeKey = "geoScope";

/// By `Scope`.
constexpr std::array<std::string_view, 6> ScopeNames = {"con", "uni", "var", "vtx", "fvr", ""};

}  // namespace

OutputProperty& AddGeometryParameter(OutputProperty& compound, std::string name, DataType type, Scope scope,
                                     uint32_t sampling, std::string_view interpretation) {
    const Metadata metadata{{"arrayExtent", "1"},
                            {ScopeKey, ScopeNames[static_cast<size_t>(scope)]},
                            {InterpretationKey, interpretation},
                            {"isGeomParam", "true"},
                            {"podExtent", std::to_string(type.extent)},
                            {"podName", GetPodName(type.pod)}};
    return compound.AddArray(std::move(name), type, metadata, sampling);
}

// A direct array is tried first and leaves `indices_` null. Otherwise the property must hold
// ".vals" of the same type, while ".indices" may be absent.
std::optional<GeometryParameter> GeometryParameter::Open(const InputProperty* property, DataType type) {
    if (!property) return std::nullopt;
    if (property->IsArrayOf(type)) return GeometryParameter(*property, nullptr);
    const InputProperty* table = property->FindArray(".vals", type);
    if (!table) return std::nullopt;
    return GeometryParameter(*table, property->FindArray(".indices", DataTypeOf<uint32_t>));
}

Scope GeometryParameter::GetScope() const {
    const std::string_view name = values_->GetMetadata().Get(ScopeKey);
    if (name.empty()) return Scope::Constant;
    // A name that is not listed gives 6, one past the last entry, which is brought down to
    // `Unknown`, 5; "vtx" gives 3, `Vertex`.
    return std::min(static_cast<Scope>(std::ranges::find(ScopeNames, name) - ScopeNames.begin()), Scope::Unknown);
}

// On equal sample counts the values win.
const InputProperty& GeometryParameter::GetClock() const {
    return indices_ && indices_->GetSampleCount() > values_->GetSampleCount() ? *indices_ : *values_;
}

// Packs both slots into one number, the indices' in the upper 32 bits: slots 2 and 3 give 2 << 32
// | 3. The values' slot must fit in the lower half.
uint64_t GeometryParameter::GetVersion(double time) const {
    const uint64_t indicesSlot = indices_ ? indices_->GetSlotAt(time) : 0;
    return indicesSlot << 32 | values_->GetSlotAt(time);
}

// Eight indices into a table of three values count as 8 here and as 3 in `GetTableSize`.
size_t GeometryParameter::GetCount(double time) const {
    const size_t indexCount = GetIndexCount(time);
    return indexCount > 0 ? indexCount : values_->GetElementCount(values_->GetSampleAt(time));
}

size_t GeometryParameter::GetTableSize(double time) const {
    return GetIndexCount(time) > 0 ? values_->GetElementCount(values_->GetSampleAt(time)) : 0;
}

size_t GeometryParameter::GetIndexCount(double time) const {
    return indices_ ? indices_->GetElementCount(indices_->GetSampleAt(time)) : 0;
}

}  // namespace Quorvel::Alembic
