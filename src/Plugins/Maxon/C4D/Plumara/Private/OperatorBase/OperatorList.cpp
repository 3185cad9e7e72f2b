/*
 * Holds the operator types once for the menus and for the type filters. The menus depend on the
 * order and the separators, while the filters in ObjectTypes.cpp skip the separators and use the
 * rest as a set.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorList.h"

#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

// A type added here is also refused as a distribution mesh and as input curves in the link
// filters, and accepted wherever AcceptPlumaraModifiers is applied.
const std::vector<int>& GetPlumaraOperatorsList() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<int> operators = {
        PluginId::HairFromMeshStripsModifier,
        OperatorListSeparator,
        PluginId::CurvesFromStrandsModifier,
        PluginId::MeshFromStrandsModifier,
        OperatorListSeparator,
        PluginId::GuidesFromMeshModifier,
        PluginId::GuidesFromCurvesModifier,
        PluginId::GuidesFromHairModifier,
        PluginId::HairFromGuidesModifier,
        OperatorListSeparator,
        PluginId::EditGuidesModifier,
        PluginId::ChangeWidthModifier,
        PluginId::GroundStrandsModifier,
        PluginId::FrizzModifier,
        PluginId::CurlModifier,
        PluginId::ClumpModifier,
        PluginId::LengthModifier,
        PluginId::DetailModifier,
        PluginId::SurfaceCombModifier,
        PluginId::RotateModifier,
        PluginId::SymmetryModifier,
        PluginId::NormalizeModifier,
        PluginId::GravityModifier,
        PluginId::AdoptExternalGuidesModifier,
        PluginId::PushAwayFromSurfaceModifier,
        PluginId::GenerateStrandDataModifier,
        OperatorListSeparator,
        PluginId::MultiplierModifier,
        PluginId::PropagationModifier,
        PluginId::ScatterModifier,
        OperatorListSeparator,
        PluginId::ResolveCollisionsModifier,
        PluginId::OscillatorModifier,
        PluginId::RuvoPhysicsModifier,
        PluginId::NoiseModifier,
    };
    return operators;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
