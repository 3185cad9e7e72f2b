#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromCurvesModifier.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Interface/Descriptions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/C4DCurveWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/LinkParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"
#include "Plugins/Plumara/Private/GuidesFromCurvesGenerator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Plugins::Plumara::GuidesFromCurvesGenerator;

namespace {

/// The curves of the list's enabled objects, each with the transform that takes its points into the space of the
/// reference, which is the hair object's.
struct CollectedCurves {
    C4DCurveWrapper::List curves;
    std::vector<Geometry::Xform3f> transforms;
    /// The world matrix R of the hair object, once an object has given curves. The hair object is locked to the first
    /// enabled object, which is usually also the first to give curves.
    Matrix reference;
};

/// The world matrix of a curve's spline, from its start transform, which was made with `transform` T as
/// inverse(T) * inverse(M) * T.
Matrix GetSplineMatrix(const C4DCurveWrapper& curve, const Matrix& transform) {
    return transform * curve.GetStartTransform().GetInverse() * transform.GetInverse();
}

CollectedCurves CollectCurves(const InExcludeData* list, const BaseDocument* doc, const Matrix& hairToWorld) {
    CollectedCurves result;
    bool hasReference = false;
    for (int index = 0; list && index < list->GetObjectCount(); ++index) {
        if (!(list->GetFlags(index) & IN_EXCLUDE_ENABLED)) continue;
        auto* object = dynamic_cast<BaseObject*>(list->ObjectFromIndex(doc, index));
        const Matrix madeWith = result.reference;
        const size_t first = result.curves.size();
        // The curves of the first object that gives any are made before the reference is taken, the later ones with
        // it; an empty spline gives none.
        if (!C4DCurveWrapper::FromC4DObject(object, result.curves, madeWith) || result.curves.size() == first) continue;
        if (!std::exchange(hasReference, true)) result.reference = hairToWorld;

        // The generator applies inverse(R) before a curve's transform and its start transform; inverse(R) * M * R
        // after it places the points at inverse(R) * M * p: in the hair object's space, on the curve.
        const Matrix& reference = result.reference;
        for (size_t curve = first; curve < result.curves.size(); ++curve) {
            const Matrix spline = GetSplineMatrix(result.curves[curve], madeWith);
            result.transforms.push_back(GetCommonValue(reference.GetInverse() * spline * reference));
        }
    }
    return result;
}

/// The enabled entries of the list, and how many of them are still in the document: an entry whose curve was
/// deleted, or rebuilt as another object, stays in the list and grows nothing.
struct ListedCurves {
    int listed = 0;
    int present = 0;
};

ListedCurves CountListedCurves(const InExcludeData* list, const BaseDocument* doc) {
    ListedCurves count;
    for (int index = 0; list && index < list->GetObjectCount(); ++index) {
        if (!(list->GetFlags(index) & IN_EXCLUDE_ENABLED)) continue;
        ++count.listed;
        if (list->ObjectFromIndex(doc, index)) ++count.present;
    }
    return count;
}

std::string AdviseOnGoneCurves(const std::string& name) {
    return "the curves listed in " + name + " are gone, so list others in its Curves";
}

/// Listed curves that are all gone are a failure, where an empty list is a stack not yet set up: the modifier fails,
/// and what it showed stays.
void CheckListedCurvesArePresent(const InExcludeData* list, const BaseDocument* doc, const std::string& name) {
    if (const ListedCurves count = CountListedCurves(list, doc); count.listed == 0 || count.present > 0) return;
    throw std::runtime_error("Guides from Curves grows no guides: " + AdviseOnGoneCurves(name));
}

/// A scene may hold a curve with a point that is not finite, which would reach every operator after this and the
/// render as it is: the modifier fails, and what it showed stays.
void CheckFinite(const Guides& guides, const std::string& name) {
    const Span<const Geometry::Vector3f> points = guides.ReadVertices();
    if (std::ranges::all_of(points, [](const Geometry::Vector3f& point) { return point.IsFinite(); })) return;
    throw std::runtime_error("A point of the curves listed in " + name + " is not finite");
}

}  // namespace

const ModifierTable& GuidesFromCurvesModifier::Table() {
    static const ModifierTable table({
        .name = "GuidesFromCurves",
        .definition = &GuidesFromCurvesGenerator::GetOperatorDefinition(),
        .plugs = {PlugId::InputMesh, PlugId::OutputGuides},
        .parameters =
            {
                Row::ObjectList(Curves, Row::Objects::Curves).Watched(IN_EXCLUDE_ENABLED),
                Row::Of(PointCount, GuidesFromCurvesGenerator::PointCount),
            },
    });
    return table;
}

bool GuidesFromCurvesModifier::ValidateInputObjectType(const C4DAtom* node) const {
    return ValidateInputCurvesObjectType(node);
}

bool GuidesFromCurvesModifier::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!TableModifier::GetDDescription(node, description, flags)) return false;
    C4DGUISetInExcludeListSize(description, Curves, CurveListSize);
    return true;
}

bool GuidesFromCurvesModifier::SetDParameter(GeListNode* node, const DescID& id, const GeData& value,
                                             DESCFLAGS_SET& flags) {
    if (!node) return false;
    const int parameter = GetDescriptionId(id);
    if (parameter == Curves) CopyInExcludeListToBaseLink(node, value, ToParameterId(PlugId::InputMesh));
    if (parameter == ToParameterId(PlugId::InputMesh)) CopyBaseLinkToInExcludeList(node, value, Curves);
    return TableModifier::SetDParameter(node, id, value, flags);
}

std::string GuidesFromCurvesModifier::AdviseOnTooFewStrands() const {
    GeData holder;
    const ListedCurves count = CountListedCurves(GetObjectList(Curves, holder), Get()->GetDocument());
    const std::string name = Get()->GetName().Utf8();
    if (count.present > 0)
        return "the curves listed in " + name +
               " have too few segments, each of which grows one guide, so list more curves in its Curves";
    return count.listed > 0 ? AdviseOnGoneCurves(name)
                            : "no curves are listed in " + name + " to grow them from, so add some to its Curves";
}

bool GuidesFromCurvesModifier::Compute(BaseObject* mod, BaseDocument* doc, BaseObject*, BaseThread*,
                                       BaseObject* cacheObject) {
    if (isOutputValid_) return false;
    GeData holder;
    GuidesData* output = GetGuidesData(PlugId::OutputGuides, holder);
    if (!output) {
        PlPrintf("GuidesFromCurves:: Output guides is null");
        return false;
    }

    Guides guides;
    GeData listHolder;
    const InExcludeData* list = GetObjectList(Curves, listHolder);
    CheckListedCurvesArePresent(list, doc, Get()->GetName().Utf8());
    const CollectedCurves collected = CollectCurves(list, doc, GetHairObjectMatrix());
    if (!collected.curves.empty()) {
        GuidesFromCurvesGenerator generator(&guides, std::max(GetInt(PointCount), MinimumPointCount));
        generator.transform_ = Geometry::Inverse(GetCommonValue(collected.reference), true);
        generator.SetCurves(collected.curves);
        generator.SetCurveTransforms(collected.transforms);
        generator.UpdateState();
        CheckFinite(guides, Get()->GetName().Utf8());
    }

    output->GetGuides().CopyFrom__deprecated(guides);
    output->GetGuides().SetDirty();
    isOutputValid_ = true;
    SetOutputGuidesData(output, true);
    SetStrandCache(cacheObject, mod, output, true);
    return true;
}

bool RegisterGuidesFromCurvesModifier() {
    return RegisterModifier<GuidesFromCurvesModifier>({PluginId::GuidesFromCurvesModifier,
                                                       StringId::GuidesFromCurvesModifier, "OGuidesFromCurvesModifier",
                                                       "PlumaraGuidesFromCurves"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
