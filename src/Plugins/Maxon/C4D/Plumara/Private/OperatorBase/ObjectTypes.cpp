/*
 * Decides what counts as a surface or as curves for an operator, from one set of type tables. The
 * validators test a node at hand, while the setup functions write the tables into a parameter's
 * description as accept and refuse sets. Types alone do not settle the generator that can give
 * polygons or splines, so the filters let it in and the validators look at its cache.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"

#include <algorithm>
#include <span>

#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/OperatorList.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

using Types = std::span<const int>;

/// The host's generator that gives either polygons or splines.
constexpr int MeshOrCurveGenerator = 1028083;
constexpr int HostHairObject = 1017305;

constexpr int distributionMeshAcceptTypes[] = {Obase, Opolygon, MeshOrCurveGenerator, Tpolygonselection};

/// The host's objects that have no surface: cameras, lights, deformers, particle modifiers and the like.
constexpr int distributionMeshRefuseTypes[] = {
    5157, 1008982, 5103, 5102,    5105,    5106, 5107, 5108, 5109, 5110, 5111, 5112, 5113, 5114, 5115, 5121, 5122,
    5124, 5136,    5158, 1019362, 1019363, 5128, 5129, 5131, 5133, 5134, 5135, 5145, 5146, 5147, 5148, 5149};

/// The plain numbers are the host's spline primitives.
constexpr int curveAcceptTypes[] = {
    Ospline, Oline, HostHairObject, 5152, 5175, 5176, 5177, 5178, 5179, 5180,
    5181,    5182,  5183,           5184, 5185, 5186, 5187, 5188, 5189, MeshOrCurveGenerator};

// In ValidateInputCurvesObjectType these count only for a node that matches no accepted type.
constexpr int curveRefuseTypes[] = {PluginId::HairObject, 1008982};

bool IsInstanceOfAny(const BaseList2D& node, Types types) {
    return std::ranges::any_of(types,
                               [&](int type) { return type != OperatorListSeparator && node.IsInstanceOf(type); });
}

/// The set of types as a description holds it.
BaseContainer MakeTypeSet(std::initializer_list<Types> lists, BaseContainer set = {}) {
    // Each type becomes a key with the value 1, so a type that stands in several lists is held
    // once. The separators of the operator list are no types and are left out.
    for (const Types types : lists)
        for (const int type : types)
            if (type != OperatorListSeparator) set.SetInt32(type, 1);
    return set;
}

BaseContainer* FindSettings(Description* description, int parameterId) {
    return description ? description->GetParameterI(parameterId) : nullptr;
}

// Replaces both sets whole, and does nothing when the description lacks the parameter.
void SetLinkFilter(Description* description, int parameterId, BaseContainer accepted, BaseContainer refused) {
    if (BaseContainer* settings = FindSettings(description, parameterId)) {
        settings->SetContainer(DESC_ACCEPT, std::move(accepted));
        settings->SetContainer(DESC_REFUSE, std::move(refused));
    }
}

}  // namespace

bool ValidateDistributionMeshObjectType(const C4DAtom* node) {
    // From here on a selection tag is judged by the object that carries it; a tag without one
    // fails the null test below.
    if (node && node->IsInstanceOf(Tpolygonselection)) node = node->GetMain();
    if (!node) return false;
    // This has to come before the refused types, because curveAcceptTypes names the generator as
    // well and would turn it away even when it gives polygons.
    if (node->IsInstanceOf(MeshOrCurveGenerator)) return !ObjectHasSplineCache(node);
    // Obase lets in nearly every object, so the sorting is really done by the refused types below.
    if (!IsInstanceOfAny(*node, distributionMeshAcceptTypes)) return false;

    for (const Types refused :
         {Types(distributionMeshRefuseTypes), Types(curveAcceptTypes), Types(GetPlumaraOperatorsList())})
        if (IsInstanceOfAny(*node, refused)) return false;
    // Catches deformers whose type is in none of the lists.
    if (node->GetInfo() & OBJECT_MODIFIER) return false;
    // A hair object is a spline to the host, but may end in a mesh.
    return !ObjectIsSpline(node) || node->IsInstanceOf(PluginId::HairObject);
}

bool ValidateInputCurvesObjectType(const C4DAtom* node) {
    if (!node) return false;
    if (node->IsInstanceOf(MeshOrCurveGenerator)) return ObjectHasSplineCache(node);
    // An accepted type wins at once. Other nodes must be splines to the host and not be refused.
    return IsInstanceOfAny(*node, curveAcceptTypes) ||
           (!IsInstanceOfAny(*node, curveRefuseTypes) && ObjectIsSpline(node));
}

void C4DGUISetupLinkForDistributionMesh(Description* description, int parameterId) {
    BaseContainer refused = MakeTypeSet({distributionMeshRefuseTypes, curveAcceptTypes, GetPlumaraOperatorsList()});
    // The generator comes in with the curve types. Left in the refused set, it would contradict
    // the accepted set, which names it too.
    refused.RemoveData(MeshOrCurveGenerator);
    SetLinkFilter(description, parameterId, MakeTypeSet({distributionMeshAcceptTypes}), std::move(refused));
}

void C4DGUISetupLinkForCurves(Description* description, int parameterId) {
    SetLinkFilter(description, parameterId, MakeTypeSet({curveAcceptTypes}),
                  MakeTypeSet({curveRefuseTypes, GetPlumaraOperatorsList()}));
}

void AcceptPlumaraModifiers(Description* description, int parameterId) {
    // Starts from the set that is there and adds to it. Since SetLinkFilter replaces that set,
    // this call has to come after the setup functions.
    if (BaseContainer* settings = FindSettings(description, parameterId))
        settings->SetContainer(DESC_ACCEPT,
                               MakeTypeSet({GetPlumaraOperatorsList()}, settings->GetContainer(DESC_ACCEPT)));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
