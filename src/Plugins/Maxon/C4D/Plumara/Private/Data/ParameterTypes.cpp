/*
 * Brings the values in a node's container to the types that its description gives, in place.
 * ConformParameterTypes picks out the mismatches and ConvertHeld converts each or gives nothing,
 * which ends the walk with an exception. Entries converted before the exception stay converted.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/ParameterTypes.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Nodes/BaseList2D.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

bool IsNumber(int type) {
    return type == DA_LONG || type == DA_LLONG || type == DA_REAL;
}

/// `held` as a value of `type`; none when it has no such value.
std::optional<GeData> ConvertHeld(const GeData& held, int type, int describedType) {
    if (IsNumber(held.GetType()) && IsNumber(type)) {
        if (type == DA_REAL) return GeData(held.GetFloat());
        // Only a held real can fail this; casting a NaN or an infinity to an integer is undefined
        // in C++.
        if (!std::isfinite(held.GetFloat())) return std::nullopt;
        // The described type is asked because the stored type does not tell a check box from an
        // integer: 0.5 switches a check box on but becomes 0 as an integer.
        if (describedType == DTYPE_BOOL) return GeData(held.GetBool());
        if (type == DA_LLONG) return GeData(held.GetInt64());
        return GeData(held.GetInt32());
    }
    if (held.GetType() == DA_STRING && type == DA_FILENAME) return GeData(Filename(held.GetString()));
    if (held.GetType() == DA_FILENAME && type == DA_STRING) return GeData(held.GetFilename().GetString());
    return std::nullopt;
}

}  // namespace

void ConformParameterTypes(BaseList2D& node) {
    Description description;
    if (!node.GetDescription(&description)) return;
    BaseContainer& data = *node.GetDataInstance();
    for (const DescriptionEntry& entry : description) {
        // Deeper ids name parts of a parameter; the container is looked up by the first level
        // only.
        if (entry.id.GetDepth() != 1) continue;
        const int type = GeData::Default(entry.GetType()).GetType();
        GeData* held = data.GetDataPointer(entry.id[0].id);
        // Parameters that the node does not hold are left out, not filled in with defaults.
        if (type == DA_NIL || !held || held->GetType() == DA_NIL || held->GetType() == type) continue;
        if (std::optional<GeData> converted = ConvertHeld(*held, type, entry.GetType())) {
            *held = std::move(*converted);
            continue;
        }
        const std::string name = entry.settings.GetString(DESC_NAME, String::IntToString(entry.id[0].id)).Utf8();
        throw std::runtime_error("\"" + name + "\" holds a value of another type than it takes");
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
