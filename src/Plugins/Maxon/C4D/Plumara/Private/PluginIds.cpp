/*
 * Ties operator type numbers to the host's plug-in ids, and decides from the same table whether an
 * id or a node is a modifier. Both `IsPlumara` overloads end in a search of the map that
 * `GetOperatorTypeIdMap` returns, so a new row there also changes what they accept.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

#include <algorithm>

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Plumara/Private/OperatorType.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::OperatorType;

// Operator types that groom templates may name although the engine has no operator for them.
constexpr int FirstReservedType = 22;
// Unlike the two reserved types, this number and the three from 40 to 42 lead to a modifier: 24
// gives `RuvoPhysicsModifier`.
constexpr int DynamicsType = 24;
constexpr int SecondReservedType = 29;
constexpr int CurvesFromStrandsType = 40;
constexpr int BakedGuidesType = 41;
constexpr int BakedHairType = 42;

// Several rows share this value, so it must never count as a match when the table is searched by
// id.
constexpr int NoModifier = 0;

}  // namespace

const std::map<int, int>& GetOperatorTypeIdMap() {
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    // The keys are plain integers because some types have no enumerator. A key can stand only
    // once: a second row for the same type would be dropped without an error.
    static const std::map<int, int> ids = {
        {int(OperatorType::Curl), PluginId::CurlModifier},
        {int(OperatorType::Detail), PluginId::DetailModifier},
        {int(OperatorType::EditGuides), PluginId::EditGuidesModifier},
        {int(OperatorType::Frizz), PluginId::FrizzModifier},
        {int(OperatorType::GroundStrands), PluginId::GroundStrandsModifier},
        {int(OperatorType::GuideCluster), NoModifier},
        {int(OperatorType::GuidesFromMesh), PluginId::GuidesFromMeshModifier},
        {int(OperatorType::GuidesFromCurves), PluginId::GuidesFromCurvesModifier},
        {int(OperatorType::HairFromGuides), PluginId::HairFromGuidesModifier},
        {int(OperatorType::GuidesFromHair), PluginId::GuidesFromHairModifier},
        {int(OperatorType::Length), PluginId::LengthModifier},
        {int(OperatorType::MeshFromStrands), PluginId::MeshFromStrandsModifier},
        {int(OperatorType::RenderSettings), NoModifier},
        {int(OperatorType::HairCluster), NoModifier},
        {int(OperatorType::SurfaceComb), PluginId::SurfaceCombModifier},
        {int(OperatorType::RotateStrands), PluginId::RotateModifier},
        {int(OperatorType::Gravity), PluginId::GravityModifier},
        {int(OperatorType::Shells), NoModifier},
        {int(OperatorType::Symmetry), PluginId::SymmetryModifier},
        {int(OperatorType::PushAwayFromSurface), PluginId::PushAwayFromSurfaceModifier},
        {int(OperatorType::Multiplier), PluginId::MultiplierModifier},
        {int(OperatorType::Propagation), PluginId::PropagationModifier},
        {FirstReservedType, NoModifier},
        {DynamicsType, PluginId::RuvoPhysicsModifier},
        {int(OperatorType::HairAnimationCache), PluginId::AnimationModifier},
        {int(OperatorType::Clump), PluginId::ClumpModifier},
        {int(OperatorType::GenerateStrandData), PluginId::GenerateStrandDataModifier},
        {SecondReservedType, NoModifier},
        {int(OperatorType::ResolveCollisions), PluginId::ResolveCollisionsModifier},
        {int(OperatorType::NormalizeStrands), PluginId::NormalizeModifier},
        {int(OperatorType::AdoptExternalGuides), PluginId::AdoptExternalGuidesModifier},
        {int(OperatorType::Weaver), NoModifier},
        {int(OperatorType::Oscillator), PluginId::OscillatorModifier},
        {int(OperatorType::ChangeWidth), PluginId::ChangeWidthModifier},
        {int(OperatorType::HairFromMeshStrips), PluginId::HairFromMeshStripsModifier},
        {int(OperatorType::Scatter), PluginId::ScatterModifier},
        {int(OperatorType::Noise), PluginId::NoiseModifier},
        {CurvesFromStrandsType, PluginId::CurvesFromStrandsModifier},
        {BakedGuidesType, PluginId::BakedGuidesModifier},
        {BakedHairType, PluginId::BakedHairModifier},
    };
    return ids;
}

bool IsPlumara(int id) {
    // The map is keyed by operator type, so an id has to be looked for among the values.
    // `CurlModifier`, 1050520, is found; `GroundStrandsBase`, 1051382, has an id but no row and
    // gives false. Zero is turned away first, since the rows without a modifier would match it.
    return id != NoModifier &&
           std::ranges::any_of(GetOperatorTypeIdMap(), [id](const auto& entry) { return entry.second == id; });
}

bool IsPlumara(const GeListNode* node) {
    // The null test has to come first, as the type is read through the pointer.
    return node && IsPlumara(node->GetType());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
