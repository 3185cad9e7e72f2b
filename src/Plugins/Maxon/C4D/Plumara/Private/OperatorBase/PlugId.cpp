/*
 * Maps each plug to the host's type of its value and to its label through one switch, from which
 * both public lookups read.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlugId.h"

#include "Platform/Host/Values/DataTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

struct PlugInfo {
    int dataType;
    const char* label;
};

PlugInfo GetPlugInfo(PlugId plug) {
    switch (plug) {
        case PlugId::InputGuides: return {PluginId::GuidesDataType, "Input Guides"};
        case PlugId::OutputGuides: return {PluginId::GuidesDataType, "Output Guides"};
        case PlugId::InputHair: return {PluginId::HairDataType, "Input Hair"};
        case PlugId::OutputHair: return {PluginId::HairDataType, "Output Hair"};
        // The strands plugs use the hair type because their guides, too, travel in a hair value.
        case PlugId::InputStrands: return {PluginId::HairDataType, "Input strands"};
        case PlugId::OutputStrands: return {PluginId::HairDataType, "Output Strands"};
        case PlugId::InputMesh: return {DA_ALIASLINK, "Input Mesh"};
        case PlugId::BakedGuides: return {PluginId::GuidesDataType, "Baked Guides"};
        case PlugId::BakedHair: return {PluginId::HairDataType, "Baked Hair"};
        // None and numbers outside the enum end here; DA_NIL tells a caller of GetPlugDataType
        // that there is no such plug.
        default: return {DA_NIL, "(Unknown)"};
    }
}

}  // namespace

int GetPlugDataType(PlugId plug) {
    return GetPlugInfo(plug).dataType;
}

const char* GetPlugLabel(PlugId plug) {
    return GetPlugInfo(plug).label;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
