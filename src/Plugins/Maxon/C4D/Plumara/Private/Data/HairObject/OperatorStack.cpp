/*
 * Works out from a hair object's children which operators take part and which role each plays, and
 * restarts the computation where the stack has changed. Update walks the children once, feeds each
 * enabled operator to an Election and records every operator of the stack, enabled or not, in a
 * signature. Comparing that with the signature of the previous call finds the first changed
 * operator, which RestartAt then handles. The roles are replaced on every call, because selection
 * and editing are not part of the signature.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject/OperatorStack.h"

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

using Mode = OperatorStack::Mode;

// Growing from guides counts only when a guides source is enabled at or before the operator; the
// other two types bring hair of their own.
bool IsHairSource(int type, bool hasGuides) {
    return (type == PluginId::HairFromGuidesModifier && hasGuides) || type == PluginId::HairFromMeshStripsModifier ||
           type == PluginId::BakedHairModifier;
}

Mode GetConverterMode(int type) {
    if (type == PluginId::MeshFromStrandsModifier) return Mode::Mesh;
    return type == PluginId::CurvesFromStrandsModifier ? Mode::Curves : Mode::Strands;
}

/// Hands out the roles to the enabled operators, from first to last.
struct Election {
    OperatorStack::Roles roles;
    Mode mode = Mode::Strands;
    bool hasGuides = false;
    bool hasHair = false;
    /// Whether an enabled operator so far places the share's strands otherwise than a render's: those after it that
    /// read a strand's place then need every strand.
    bool isShareApart = false;

    void Add(PlModifier& modifier) {
        const BaseObject* op = modifier.GetObject();
        const BaseLink link(op);
        const bool isSelected = PlOperator::IsSelected(op);
        const bool isEdited = isSelected && (modifier.GetHairDrawFlags() & IStrandBuilder::DrawEditing);

        hasGuides = hasGuides || OperatorStack::IsGuidesSource(op->GetType());
        hasHair = hasHair || IsHairSource(op->GetType(), hasGuides);
        // Plain assignment is enough: Update passes on nothing that follows an enabled converter,
        // so a later operator cannot set this back to Strands.
        mode = GetConverterMode(op->GetType());

        if (isSelected) roles.selected = link;
        if (mode != Mode::Strands) roles.currentGenerator = link;
        if (hasHair) {
            // A mesh converter clears the role instead of leaving it with the operator before it,
            // while a curves converter takes it itself.
            roles.currentStrands = mode == Mode::Mesh ? BaseLink() : link;
            if (isEdited) roles.editingHair = link;
            if (modifier.HasPlug(PlugId::OutputHair) || modifier.HasPlug(PlugId::OutputStrands)) roles.output = link;
            if (modifier.NeedsEveryStrand() || (isShareApart && modifier.ReadsStrandPlaces()))
                roles.lastNeedingEveryStrand = link;
            // Comes after the test above, so that an operator's own placing affects only later
            // ones: if the second operator sets this, the third is the first that can need every
            // strand for it.
            isShareApart = isShareApart || modifier.PlacesShareApartFromRender();
        } else if (hasGuides) {
            roles.currentGuides = link;
            if (isEdited) roles.editingGuides = link;
        }
    }

    /// Under hair, the guides show only while the artist works on the groom.
    bool ShowsGuides(const BaseObject& hairObject) const {
        return !hasHair || roles.selected.ForceGetLink() || PlOperator::IsSelected(&hairObject) ||
               !hairObject.GetDeformMode();
    }
};

/// Has an operator and those after it compute again.
void RestartAt(PlOperator& changed) {
    // Disabled operators are passed over, so with A enabled, B disabled and C changed, it is A
    // whose cache is invalidated. Only without an enabled operator before it is the changed one
    // invalidated itself.
    for (BaseObject* earlier = changed.GetObject()->GetPred(); earlier; earlier = earlier->GetPred()) {
        if (PlOperator* feeder = PlOperator::FromObject(earlier); feeder && PlOperator::IsEnabled(earlier)) {
            feeder->InvalidateCache();
            return;
        }
    }
    changed.InvalidateOperator(Invalidation::Full);
}

}  // namespace

bool OperatorStack::IsGuidesSource(int type) {
    return type == PluginId::GuidesFromMeshModifier || type == PluginId::GuidesFromCurvesModifier ||
           type == PluginId::BakedGuidesModifier || type == PluginId::GuidesFromHairModifier;
}

bool OperatorStack::Update(BaseObject& hairObject) {
    Election election;
    std::vector<Entry> signature;
    PlModifier* firstChanged = nullptr;

    for (BaseObject& child : hairObject.Children()) {
        PlModifier* modifier = PlModifier::FromObject(&child);
        if (!modifier) continue;

        // Undo leaves an object its id but gives it a new operator, whose input may be from long ago.
        const bool isNewcomer = !modifier->IsInStack();
        // Must follow the reading of the old state above. The mode is still Strands when the
        // converter itself comes up, so the converter is in the stack and those after it are not.
        modifier->SetInStack(election.mode == Mode::Strands);
        if (!modifier->IsInStack()) continue;

        const Entry entry{child.GetGUID(), PlOperator::IsEnabled(&child)};
        const std::size_t position = signature.size();
        // Compares by position, so a removal shows at the operator that moved up: when A, B, C
        // becomes A, C, the entry at 1 differs and C is the first changed.
        const bool isChanged = isNewcomer || position >= signature_.size() || signature_[position] != entry;
        if (isChanged && !firstChanged) firstChanged = modifier;
        signature.push_back(entry);
        if (entry.isEnabled) election.Add(*modifier);
    }

    roles_ = election.roles;
    if (!election.ShowsGuides(hairObject)) roles_.currentGuides = {};
    mode_ = election.mode;

    const bool isShorter = signature.size() < signature_.size();
    signature_ = std::move(signature);
    if (firstChanged) RestartAt(*firstChanged);
    // When only operators at the end have gone, no remaining entry differs and nothing is
    // restarted, but the answer is still true.
    return firstChanged || isShorter;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
