/*
 * Binds strands to a reference hair object and moves them by a control hair object, rebinding only
 * when needed. The table ties each parameter to the engine's and marks those whose change requires
 * new bindings. Invalidation merely clears bindingValid_; the next Apply sees that, creates the
 * bindings, and then moves the strands. A failure in either step leaves the flag cleared, so the
 * following evaluation binds again.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/AdoptExternalGuidesModifier.h"

#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ExternalGuides.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ModifierRegistration.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::AdoptExternalGuides;

const ModifierTable& AdoptExternalGuidesModifier::Table() {
    using A = AdoptExternalGuides;
    // Built once, on the first call, and shared by all instances, so it must hold nothing that
    // belongs to one modifier.
    static const ModifierTable table({
        .name = "AdoptExternalGuidesModifier",
        .definition = &A::GetOperatorDefinition(),
        .parameters =
            {
                Row::Of(StrandGroup, A::StrandGroup),
                Row::Value(Label, String()),
                Row::Of(Amount, A::AmountParameterName),
                Row::Of(ControlPoint, A::ControlPointParameterName).Invalidates(Bindings),
                Row::ObjectLink(ControlHair, Row::Objects::HairObjects).Watched().Invalidates(Bindings),
                Row::ObjectLink(ReferenceHair, Row::Objects::HairObjects).Watched().Invalidates(Bindings),
                Row::Of(MatchByDistance, A::MatchControlStrandsByDistanceParameterName).Invalidates(Bindings),
            },
    });
    return table;
}

void AdoptExternalGuidesModifier::InvalidateOperator(int) {
    InvalidateBinding();
}

void AdoptExternalGuidesModifier::InvalidateBinding() {
    // The adopter itself is kept; clearing the flag is enough to make the next Apply replace its
    // bindings.
    bindingValid_ = false;
    InvalidateOutput();
}

void AdoptExternalGuidesModifier::Invalidate(int level) {
    // Only the Bindings level drops the bindings; for any other level they stay and just the
    // output is redone.
    level == Bindings ? InvalidateBinding() : InvalidateOutput();
}

bool AdoptExternalGuidesModifier::Apply(const Evaluation& evaluation) {
    // These holders last until Apply returns, as long as the pointers fetched with them are in
    // use.
    GeData controlHolder, referenceHolder, linkHolder;
    BaseList2D* linked = GetNodeLink(Get(), ControlHair, linkHolder, evaluation.doc);
    const BaseObject* controlObject = linked ? linked->As<BaseObject>() : nullptr;
    const Hair* control = GetExternalGuides(Get(), evaluation.doc, ControlHair, controlHolder);
    const Hair* reference = GetExternalGuides(Get(), evaluation.doc, ReferenceHair, referenceHolder);
    // Without both, the strands pass through.
    if (!control || !reference) return true;

    // Needed for the transform below, which ends in this hair object's space.
    if (!GetHairObject(GetObject())) {
        PlPrintf("AdoptExternalGuidesModifier:: Hair Object is null");
        return false;
    }
    // From the control's space to this hair object's, for binding and applying alike.
    const Geometry::Xform3f controlToHair = Geometry::Inverse(GetCommonValue(GetHairObjectMatrix()), true) *
                                            GetCommonValue(controlObject ? controlObject->GetMg() : Matrix());

    if (!adopter_) adopter_.emplace();
    // Copied on every evaluation, and before the binding, so that both steps work with the current
    // settings.
    CopyParametersTo(*adopter_);
    if (!bindingValid_) {
        bindingValid_ = adopter_->CreateBindings(evaluation.hair, *reference, *control, controlToHair);
        if (!bindingValid_) return ReportBindingFailure();
    }
    // The result replaces the flag: bindings that no longer fit the control guides are made afresh
    // at the next evaluation instead of failing again.
    bindingValid_ = adopter_->Apply(evaluation.hair, *control, evaluation.mesh, controlToHair);
    return bindingValid_ || ReportBindingFailure();
}

bool AdoptExternalGuidesModifier::ReportBindingFailure() {
    PlPrintf("AdoptExternalGuides: Binding failed. Please make sure that control guides do not change topology");
    return false;
}

bool RegisterAdoptExternalGuidesModifier() {
    return RegisterModifier<AdoptExternalGuidesModifier>(
        {PluginId::AdoptExternalGuidesModifier, StringId::AdoptExternalGuidesModifier, "OAdoptExternalGuidesModifier",
         "PlumaraAdoptExternalGuides"});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
