// The clump modifier's commands, selections, override controls and display.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "NativeTools/Assert.h"
#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/View/BaseDraw.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/ScopedStrandDrawer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ExternalGuides.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/RenderEvaluation.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::Clumper;
using Quorvel::Plumara::IHair;
using Quorvel::Plumara::StrandId;

namespace {

std::vector<int> GetSetIndices(const std::vector<bool>& bits) {
    std::vector<int> indices;
    for (int i = 0; i < std::ssize(bits); ++i)
        if (bits[i]) indices.push_back(i);
    return indices;
}

int CountSet(const std::vector<bool>& bits) {
    return static_cast<int>(std::ranges::count(bits, true));
}

/// One bit for each strand of `hair`, set where its id is among `storedIds`, which hold ids as the integers of the
/// same bits. A hair without ids names its strands by index.
///
/// The selection is read again after every change of the modifier's settings, with a million strands or more and
/// mostly nothing selected: an empty list costs no lookup, and the strands are looked up on all threads.
std::vector<bool> SelectStrandsById(const IHair& hair, Span<const int> storedIds) {
    const int strandCount = hair.GetStrandCount();
    std::vector<bool> selection(strandCount, false);
    if (storedIds.empty() || strandCount == 0) return selection;

    std::vector<StrandId> selected(storedIds.size());
    std::ranges::transform(storedIds, selected.begin(), [](int id) { return static_cast<StrandId>(id); });
    std::ranges::sort(selected);
    std::vector<StrandId> copied;
    Span<const StrandId> ids;
    if (hair.HasStrandIds()) {
        ids = hair.ReadStrandIds();
        if (ids.size() < strandCount) {
            copied = hair.GetStrandIds();
            ids = copied;
        }
    }
    std::vector<std::uint8_t> isSelected(strandCount);
    ParallelForEach(0, strandCount, [&](int strand) {
        const StrandId id = ids.empty() ? static_cast<StrandId>(strand) : ids[strand];
        isSelected[strand] = std::ranges::binary_search(selected, id);
    });
    for (int strand = 0; strand < strandCount; ++strand) selection[strand] = isSelected[strand] != 0;
    return selection;
}

/// The strand of `to` that has the id of each strand of `from`, or -1. While the clumps need every strand of a render,
/// the modifier's input holds them all and its output only those of the viewport's share.
std::vector<int> MatchStrands(const IHair& from, const IHair& to) {
    const Quorvel::Plumara::StrandKeys fromKeys(from), toKeys(to);
    std::vector<int> matched(from.GetStrandCount(), -1);
    bool isSame = from.GetStrandCount() == to.GetStrandCount();
    for (int strand = 0; strand < std::ssize(matched) && isSame; ++strand) isSame = fromKeys[strand] == toKeys[strand];
    if (isSame) {
        for (int strand = 0; strand < std::ssize(matched); ++strand) matched[strand] = strand;
        return matched;
    }
    std::unordered_map<StrandId, int> byKey;
    for (int strand = 0; strand < to.GetStrandCount(); ++strand) byKey.try_emplace(toKeys[strand], strand);
    for (int strand = 0; strand < std::ssize(matched); ++strand)
        if (const auto found = byKey.find(fromKeys[strand]); found != byKey.end()) matched[strand] = found->second;
    return matched;
}

/// A selection of the strands of `from` as one of the strands of `to`, by their ids.
std::vector<bool> CarrySelection(const std::vector<bool>& selection, const IHair& from, const IHair& to) {
    const std::vector<int> matched = MatchStrands(from, to);
    std::vector<bool> carried(to.GetStrandCount(), false);
    for (int strand = 0; strand < std::min(std::ssize(selection), std::ssize(matched)); ++strand)
        if (selection[strand] && matched[strand] >= 0) carried[matched[strand]] = true;
    return carried;
}

/// Raised for an edit mode that no control offers, which only a script can set.
[[noreturn]] void ThrowUnknownMode() {
    QV_THROW(Logic, "", "Assert failed");
}

/// The input strands of a clump modifier as a render grows them. While its hair object grows its render count, they
/// are the modifier's own input, and nothing is evaluated again.
class RenderedInput {
public:
    RenderedInput(const ClumpModifier& modifier, const HairData& input) : input_(&input), node_(modifier.GetObject()) {
        if (modifier.IsUsingRenderCount()) return;
        // The copy's own clumps would only cost time, and say what they say of the strands again.
        evaluation_ = std::make_unique<RenderEvaluation>(*modifier.GetObject(), [](BaseObject& copy) {
            static_cast<ClumpModifier*>(PlModifier::FromObject(&copy))->ForgetClumps();
        });
        const PlModifier* copy = PlModifier::FromObject(evaluation_->GetObject());
        const HairData* rendered = copy ? copy->GetStrandsData(PlugId::InputStrands, holder_) : nullptr;
        if (!rendered) {
            input_ = nullptr;
            return;
        }
        input_ = rendered;
        node_ = evaluation_->GetObject();
    }

    /// False when the document could not be evaluated as a render.
    bool IsValid() const { return input_ != nullptr; }
    const HairData& GetInput() const { return *input_; }
    const Hair& GetHair() const { return input_->GetHair(); }
    /// The modifier's node in the document that grew the strands.
    BaseObject* GetNode() const { return node_; }
    /// What takes the strands from their mesh's space into that of their hair object.
    Matrix GetMeshToHairSpace() const { return Plumara::GetMeshToHairSpace(node_, GetHair().GetDistributionMesh()); }

    /// The strands that have the ids of the given strands of `viewport`. A hair without ids names its strands by
    /// index.
    std::vector<int> FindStrands(const IHair& viewport, const std::vector<int>& strands) const {
        if (!evaluation_) return strands;
        const auto getIds = [](const IHair& hair) {
            std::vector<StrandId> ids = hair.GetStrandIds();
            if (!hair.HasStrandIds()) {
                ids.resize(hair.GetStrandCount());
                for (int strand = 0; strand < hair.GetStrandCount(); ++strand) ids[strand] = StrandId(strand);
            }
            return ids;
        };
        const std::vector<StrandId> viewportIds = getIds(viewport);
        std::unordered_set<StrandId> wanted;
        for (const int strand : strands)
            if (strand >= 0 && strand < std::ssize(viewportIds)) wanted.insert(viewportIds[strand]);
        const std::vector<StrandId> ids = getIds(GetHair());
        std::vector<int> found;
        for (int strand = 0; strand < std::ssize(ids); ++strand)
            if (wanted.contains(ids[strand])) found.push_back(strand);
        return found;
    }

private:
    const HairData* input_;
    BaseObject* node_;
    std::unique_ptr<RenderEvaluation> evaluation_;
    GeData holder_;
};

}  // namespace

// Commands

const HairData* ClumpModifier::GetInput(GeData& holder) const {
    const HairData* input = GetStrandsData(PlugId::InputStrands, holder);
    if (!input) PlPrintf("%s:: Input hair is null", GetTable().name);
    return input;
}

bool ClumpModifier::MakeClumps(BaseDocument* doc, bool isRestricted) {
    GeData inputHolder;
    const HairData* input = doc ? GetInput(inputHolder) : nullptr;
    if (!input) return false;

    // The new clumps join those that are stored, whose settings the generation reads.
    if (isLoadPending_) LoadClumperDataFromAttributes();
    CopyParametersTo(clumper_, nullptr, &Clumper::GetClumpDataParameterIds());
    GetMapUser(RegionMap).Update(Get(), doc, nullptr);
    SetModulation();
    ValidateSelectionFromAttributes();

    // Clumps are made from the strands that a render grows, so that they are the same whatever share of them the
    // viewport shows.
    const RenderedInput rendered(*this, *input);
    if (!rendered.IsValid()) {
        PlPrintf("%s:: Cannot evaluate the strands that a render grows, so no clumps were made", GetTable().name);
        return false;
    }
    const Hair& hair = rendered.GetHair();
    const auto mesh = hair.HasDistributionMesh() ? hair.GetDistributionMeshSA() : nullptr;
    const std::vector<int> selected =
        isRestricted ? rendered.FindStrands(input->GetHair(), GetSetIndices(hairSelection_)) : std::vector<int>();
    GeData guidesHolder;
    const IHair* guides =
        GetInt(CreateMethod) == Clumper::FromExternalStrands
            ? GetExternalGuides(rendered.GetNode(), rendered.GetNode()->GetDocument(), ExternalStrands, guidesHolder)
            : GetInternalGuides(&rendered.GetInput());
    if (!GenerateClumps(hair, guides, selected.empty() ? nullptr : &selected, mesh.get(),
                        rendered.GetMeshToHairSpace()))
        return false;
    context_ = {};
    return true;
}

bool ClumpModifier::CreateClumpsCommand(BaseDocument* doc) {
    if (!MakeClumps(doc, GetEditMode() == ClumpHairs)) return false;
    SaveWithUndo(doc);
    InvalidateClumps();
    return true;
}

void ClumpModifier::CreatePendingClumps(BaseObject* op, BaseDocument* doc) {
    auto* modifier = op && op->GetType() == PluginId::ClumpModifier
                         ? static_cast<ClumpModifier*>(PlModifier::FromObject(op))
                         : nullptr;
    // Later requests find the clumps made.
    if (!modifier || !modifier->isCreationPending_) return;
    modifier->isCreationPending_ = false;
    if (modifier->isLoadPending_) modifier->LoadClumperDataFromAttributes();
    // Clumps that came meanwhile are kept. The clumps belong to the groom's own undo step.
    if (modifier->clumper_.IsEmpty() && modifier->MakeClumps(doc, false)) modifier->SaveClumperDataToAttributes();
    modifier->InvalidateClumps();
}

bool ClumpModifier::DeleteClumpsCommand(BaseDocument* doc) {
    GeData inputHolder;
    const HairData* input = doc ? GetInput(inputHolder) : nullptr;
    if (!input) return false;
    if (isLoadPending_) LoadClumperDataFromAttributes();
    ValidateSelectionFromAttributes();

    switch (GetEditMode()) {
        case Off: clumper_.Clear(); break;
        case ClumpHairs: {
            // The strands that the viewport leaves out lose their clumps as well.
            const RenderedInput rendered(*this, *input);
            if (!rendered.IsValid()) {
                PlPrintf("%s:: Cannot evaluate the strands that a render grows, so no clumps were deleted",
                         GetTable().name);
                return false;
            }
            // The clumps are found where the strands stand on their mesh, as the clumper records them.
            Hair carried;
            const Hair& hair = CarryGuidesToMesh(rendered.GetHair(), rendered.GetMeshToHairSpace(), carried);
            const auto mesh = hair.HasDistributionMesh() ? hair.GetDistributionMeshSA() : nullptr;
            const std::vector<int> selected = rendered.FindStrands(input->GetHair(), GetSetIndices(hairSelection_));
            clumper_.DeleteClumpsOnHair(hair, selected.empty() ? nullptr : &selected, mesh.get(), true);
            break;
        }
        case Clumps:
            // With none selected, all go.
            clumper_.DeleteClumps(GetSetIndices(clumpSelection_));
            clumpSelection_.assign(clumper_.GetClumpCount(), false);
            break;
        default: ThrowUnknownMode();
    }
    context_ = {};
    SaveWithUndo(doc);
    InvalidateClumps();
    return true;
}

bool ClumpModifier::ResetClumpsCommand(BaseDocument* doc) {
    if (!doc || !Get()) return false;
    if (isLoadPending_) LoadClumperDataFromAttributes();
    ValidateSelectionFromAttributes();
    for (const int clump : GetSelectedClumps()) clumper_.ResetClumpSettings(clump);
    SaveWithUndo(doc);
    UpdateOverrideGuiFromSelection();
    // The clumps that follow the global settings again look different.
    InvalidateOutput();
    return true;
}

bool ClumpModifier::GenerateClumps(const Hair& input, const IHair* guides, const std::vector<int>* strands,
                                   const Geometry::IPolygonMeshSA* mesh, const Matrix& meshToHair) {
    // The clumps are made where the strands stand on their mesh, as while the hair object follows it, and the guides
    // that stand with the strands go along, so that the clumps stay with the mesh whichever object the hair object
    // follows. Strands of another hair object are taken as they stand, as while the hair object follows the mesh.
    Hair carriedHair, carriedGuides;
    const Hair& hair = CarryGuidesToMesh(input, meshToHair, carriedHair);
    const auto* guideHair = dynamic_cast<const Hair*>(guides);
    if (guideHair && GetInt(CreateMethod) != Clumper::FromExternalStrands)
        guides = &CarryGuidesToMesh(*guideHair, meshToHair, carriedGuides);
    switch (GetInt(CreateMethod)) {
        case Clumper::AtRandom:
            clumper_.GenerateRandomClumps(hair, GetInt(RandomClumpCount), GetInt(RandomSeed), strands, mesh);
            break;
        case Clumper::FromStrandGroups: clumper_.GenerateClumpsFromStrandGroups(hair, strands, mesh); break;
        case Clumper::FromGuides:
            if (!guides) return false;
            clumper_.GenerateClumpsFromGuides(hair, *guides, strands, mesh);
            break;
        case Clumper::FromExternalStrands:
            if (guides)
                clumper_.GenerateClumpsFromExternalStrands(hair, *guides, strands, mesh);
            else
                PlPrintf("Cannot generate clumps because clump strands were not assigned");
            break;
        default: break;
    }
    return true;
}

void ClumpModifier::ForgetClumps() {
    clumper_.Clear();
    SaveClumperDataToAttributes();
    isLoadPending_ = isCreationPending_ = false;
    context_ = {};
}

void ClumpModifier::SaveWithUndo(BaseDocument* doc) {
    doc->StartUndo();
    doc->AddUndo(UNDOTYPE::CHANGE, Get());
    SaveClumperDataToAttributes();
    doc->EndUndo();
}

// Selections

ClumpModifier::EditMode ClumpModifier::GetEditMode() const {
    return static_cast<EditMode>(GetInt(Mode));
}

bool ClumpModifier::UpdateSelectionFromAttributes(int parameterId, std::vector<bool>& selection) const {
    GeData inputHolder, idsHolder;
    const HairData* input = GetStrandsData(PlugId::InputStrands, inputHolder);
    const IntegerArrayData* stored = GetNodeIntegerArray(Get(), parameterId, idsHolder);
    if (!input || !stored) return false;

    std::vector<int> values;
    stored->GetVectorOfInt(values);
    selection = SelectStrandsById(input->GetHair(), values);
    return true;
}

std::vector<bool> ClumpModifier::ConvertHairToClumpSelection(const std::vector<bool>& strandSelection) const {
    const std::vector<int>& centers = context_.clumpHairIndices_;
    std::vector<bool> clumps(centers.size(), false);
    for (int clump = 0; clump < std::ssize(centers); ++clump)
        clumps[clump] =
            centers[clump] >= 0 && centers[clump] < std::ssize(strandSelection) && strandSelection[centers[clump]];
    return clumps;
}

bool ClumpModifier::ValidateSelectionFromAttributes() {
    if (!isHairSelectionValid_) {
        if (!UpdateSelectionFromAttributes(SelectedClumpHairIds, hairSelection_)) return false;
        isHairSelectionValid_ = true;
    }
    if (!isClumpSelectionValid_) {
        std::vector<bool> strands;
        if (!UpdateSelectionFromAttributes(SelectedClumpIds, strands)) return false;
        clumpSelection_ = ConvertHairToClumpSelection(strands);
        isClumpSelectionValid_ = true;
    }
    return true;
}

std::vector<bool> ClumpModifier::GetSubSelection() {
    switch (GetEditMode()) {
        case Off: return {};
        case ClumpHairs: ValidateSelectionFromAttributes(); return hairSelection_;
        case Clumps: ValidateSelectionFromAttributes(); return clumpSelection_;
        default: ThrowUnknownMode();
    }
}

void ClumpModifier::SetSubSelection(const std::vector<bool>& outputSelection) {
    // The brushes select among the strands that the modifier shows, which may be a share of its input's.
    GeData inputHolder, outputHolder;
    const HairData* input = GetStrandsData(PlugId::InputStrands, inputHolder);
    const HairData* output = GetStrandsData(PlugId::OutputStrands, outputHolder);
    const std::vector<bool> strandSelection =
        input && output && std::ssize(outputSelection) == output->GetHair().GetStrandCount()
            ? CarrySelection(outputSelection, output->GetHair(), input->GetHair())
            : outputSelection;
    const std::vector<bool>* selection = nullptr;
    switch (GetEditMode()) {
        case Off: break;
        case ClumpHairs: selection = &(hairSelection_ = strandSelection); break;
        case Clumps: selection = &(clumpSelection_ = ConvertHairToClumpSelection(strandSelection)); break;
        default: ThrowUnknownMode();
    }
    SetNodeInt32(Get(), SelectedCount, selection ? CountSet(*selection) : 0);
}

void ClumpModifier::SetSelectorStrandIds(const std::vector<StrandId>& ids, bool apply) {
    if (!apply) return;
    int parameterId = 0;
    switch (GetEditMode()) {
        case Off: return;
        case ClumpHairs: parameterId = SelectedClumpHairIds; break;
        case Clumps: parameterId = SelectedClumpIds; break;
        default: ThrowUnknownMode();
    }
    // Ids are stored as the integers of the same bits.
    std::vector<int> values(ids.size());
    std::ranges::transform(ids, values.begin(), [](StrandId id) { return static_cast<int>(id); });
    SetNodeIntegerArray(Get(), parameterId, values);
    // A stroke commits its selection after it has asked for the panel to be refreshed, so the panel is refreshed
    // again from the selection just written.
    InvalidateSelection();
    UpdateOverrideGuiFromSelection();
}

std::vector<int> ClumpModifier::GetSelectedClumps() {
    ValidateSelectionFromAttributes();
    std::vector<int> clumps = GetSetIndices(clumpSelection_);
    std::erase_if(clumps, [&](int clump) { return clump >= clumper_.GetClumpCount(); });
    return clumps;
}

bool ClumpModifier::GetSelectedClumpHairs(std::vector<int>& strands) {
    if (GetEditMode() != ClumpHairs) return false;
    ValidateSelectionFromAttributes();
    strands = GetSetIndices(hairSelection_);
    return true;
}

void ClumpModifier::InvalidateBrushSelection() {
    InvalidateSelection();
    UpdateOverrideGuiFromSelection();
}

C4DGuidesEditor& ClumpModifier::GetGuidesEditor() {
    editor_.SetOwner(this);
    return editor_;
}

HairData* ClumpModifier::GetEditorInputStrandsData(GeData& holder) const {
    return GetStrandsData(PlugId::InputStrands, holder);
}

HairData* ClumpModifier::GetEditorOutputStrandsData(GeData& holder) const {
    HairData* output = GetStrandsData(PlugId::OutputStrands, holder);
    if (!output) return nullptr;
    auto& self = const_cast<ClumpModifier&>(*this);
    self.ValidateSelectionFromAttributes();
    // The selections are of the input's strands, of which the output may show a share.
    GeData inputHolder;
    const HairData* input = GetStrandsData(PlugId::InputStrands, inputHolder);
    std::vector<bool> selection;
    switch (GetEditMode()) {
        case ClumpHairs: selection = hairSelection_; break;
        case Clumps: {
            // The brushes select strands: a clump shows as its centre strand.
            selection.assign(input ? input->GetHair().GetStrandCount() : 0, false);
            for (int clump = 0; clump < std::ssize(clumpSelection_); ++clump) {
                const int center =
                    clump < std::ssize(context_.clumpHairIndices_) ? context_.clumpHairIndices_[clump] : -1;
                if (clumpSelection_[clump] && center >= 0 && center < std::ssize(selection)) selection[center] = true;
            }
            break;
        }
        default: break;
    }
    if (input) selection = CarrySelection(selection, input->GetHair(), output->GetHair());
    selection.resize(output->GetHair().GetStrandCount(), false);
    output->GetHair().SetStrandSelection(selection);
    return output;
}

void ClumpModifier::StepBrushSizeAttribute(int step) {
    const BaseDocument* doc = Get()->GetDocument();
    if (doc && doc->GetAction() == PluginId::EditGuidesSelectStrandsTool) StepNodeParameter(Get(), BrushRadius, step);
}

// The override controls

bool ClumpModifier::UpdateOverrideGuiFromSelection() {
    if (!ValidateSelectionFromAttributes()) return false;
    const bool wasShowing = std::exchange(isShowingClump_, true);
    const std::vector<int> selected = GetSelectedClumps();
    const int clump = selected.empty() ? -1 : selected.front();
    const bool areRampsShown = ShowRampOverride(SelectedAmountRamp, Clumper::ClumpAmountCurvesKnotCounts, clump) &&
                               ShowRampOverride(SelectedTwistRamp, Clumper::ClumpTwistCurvesKnotCounts, clump);

    std::vector<int> patterns;
    const Clumper::PerClumpParameters* settings = std::as_const(clumper_).GetClumpParameters(clump);
    if (settings) {
        patterns = settings->patternIndices;
    } else {
        GeData holder;
        if (const IntegerArrayData* global = GetNodeIntegerArray(Get(), ClumpPatternIndices, holder))
            global->GetVectorOfInt(patterns);
    }
    SetNodeFloat(Get(), SelectedAmount, settings ? settings->amount : GetFloat(Amount));
    SetNodeFloat(Get(), SelectedTwist, settings ? settings->twist : GetFloat(Twist));
    SetNodeIntegerArray(Get(), SelectedPatternIndices, patterns);
    isOverrideApplied_.fill(true);
    isShowingClump_ = wasShowing;
    return areRampsShown;
}

bool ClumpModifier::ShowRampOverride(int rampId, Clumper::Parameter curve, int clump) {
    const Clumper::PerClumpParameters* settings = std::as_const(clumper_).GetClumpParameters(clump);
    const Clumper::KnotsVector* knots = settings ? &Clumper::GetKnotsVector(curve, *settings) : nullptr;
    if (knots && !knots->empty()) return GetRamp(rampId)->SetControlPoints(*knots);
    return GetRamp(rampId)->InitializeRampUp();
}

// Display

int ClumpModifier::GetHairDrawFlags() {
    if (!IsSelected(GetObject())) return DrawStrands;
    switch (GetEditMode()) {
        case ClumpHairs: return DrawStrands | DrawSelection | DrawEditing;
        case Clumps: return DrawStrands | DrawEditing;
        default: return DrawStrands;
    }
}

bool ClumpModifier::ValidateStems() {
    if (!stems_.empty()) return true;
    GeData holder;
    const HairData* output = GetStrandsData(PlugId::OutputStrands, holder);
    if (!output) return false;
    const IHair& hair = output->GetHair();
    // The centres are strands of the input, of which the output may show a share.
    GeData inputHolder;
    const HairData* input = GetStrandsData(PlugId::InputStrands, inputHolder);
    const std::vector<int> shown = input ? MatchStrands(input->GetHair(), hair) : std::vector<int>();
    stems_.clear();
    for (const int center : context_.clumpHairIndices_) {
        std::vector<Vector>& stem = stems_.emplace_back();
        const int strand = input ? (center >= 0 && center < std::ssize(shown) ? shown[center] : -1) : center;
        if (strand < 0 || strand >= hair.GetStrandCount()) continue;
        for (const Geometry::Vector3f& point : hair.GetStrandPoints(strand, IHair::Object))
            stem.push_back(GetHostValue(point));
    }
    return true;
}

DRAWRESULT ClumpModifier::Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) {
    const DRAWRESULT result = ShapingModifier::Draw(op, pass, view, help);
    // The scene hook's call, without a help, draws only the strands being edited: the stems were drawn already.
    if (pass != DRAWPASS::OBJECT || !help || !IsSelected(op) || GetEditMode() != Clumps || !IsInStack() ||
        !ValidateStems())
        return result;

    const ScopedStrandDrawer drawer(view, op);
    view->SetDrawParam(DRAW_PARAMETER_LINEWIDTH, 4);
    view->SetDrawParam(DRAW_PARAMETER_SETZ, 2);
    ValidateSelectionFromAttributes();
    for (int clump = 0; clump < std::ssize(stems_); ++clump) {
        const bool isSelected = clump < std::ssize(clumpSelection_) && clumpSelection_[clump];
        const Vector color = isSelected ? Vector(1, 1, 0) : Vector(1, 0, 0);
        view->LineStripBegin();
        for (const Vector& point : stems_[clump]) view->LineStrip(point, color);
        view->LineStripEnd();
    }
    return DRAWRESULT::OK;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
